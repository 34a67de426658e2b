/*
 * Keeps the guest's dispatch data objects and I/O channels, and does their reading and writing at
 * the moment a step is submitted. A data object is a counted list of pieces, each a range of a
 * leaf that holds the bytes; objects share leaves through a user count, so joining and cutting
 * copy no bytes. A channel holds a list of operations that pump works off from the front. For each
 * step pump does the transfer, queues the handler with the result and sets step_pending;
 * libdispatch_io_step_done clears that flag and calls pump again. A channel's record goes once it
 * is closed, its list is empty, its cleanup is submitted and no reference is left.
 */
#include "runtime/libc/dispatch_io.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "common/text.h"
#include "runtime/alloc/heap.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/dyld.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/libc/descriptors.h"
#include "runtime/libc/dispatch_state.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/posix_util.h"
#include "runtime/libc/process_control.h"
#include "runtime/libc/stdio.h"
#include "runtime/libc/stdlib.h"
#include "runtime/objc/blocks.h"
#include "runtime/objc/registry.h"

namespace vh {

namespace {

// The guest's number for ECANCELED, spelled out because the host's errno value can differ.
constexpr uint32_t kEcanceled = 89;
// Serves both as the limit on a data object's size and as the mark for a length or water mark
// without bound.
constexpr uint32_t kSizeMax = 0xFFFFFFFF;  // SIZE_MAX of the guest: "to the end"
// The most one read of a channel takes into one piece of the guest heap.
constexpr uint32_t kReadPiece = 1u << 20;

DispatchState& state(Environment& env) { return libdispatch_state(env); }

// ---- data objects ----

using Piece = DispatchDataPiece;
using Leaf = DispatchDataLeaf;

// The empty data object: a static object every empty result is, never freed.
GuestAddr empty_data(Environment& env) {
  // Built on first use and remembered, so that later calls give the same address, which retain and
  // release compare with.
  DispatchState& s = state(env);
  if (!s.data_empty) {
    GuestAddr obj = mem_static_alloc(env, 16);
    env.mem().fill(obj, 0, 16);
    env.mem().write_u32(obj, objc_class_by_name(env, "OS_dispatch_data"));
    state(env).data_empty = obj;
    // The table entry makes data_of accept this object like a counted one, though its own count is
    // left alone.
    state(env).datas[obj] = DispatchDataState{};
  }
  return state(env).data_empty;
}

// Gives the block below a valid invoke address, so that it is a complete block even though data
// objects recognise it by address and free the buffer themselves.
void noop_destructor(Environment&) {}

// DISPATCH_DATA_DESTRUCTOR_FREE: a global block whose value the app passes; the library frees
// the buffer itself instead of calling it.
GuestAddr free_destructor_block(Environment& env) {
  DispatchState& s = state(env);
  if (!s.destructor_free_block) {
    const GuestMemory& mem = env.mem();
    // The 28 bytes are a 20-byte block literal (class, flags, reserved, invoke, descriptor
    // address) followed by its 8-byte descriptor, whose second word gives the literal's size, 20.
    GuestAddr block = mem_static_alloc(env, 28);
    GuestAddr descriptor = block + 20;
    GuestAddr invoke = dyld_trampoline_address(
        dyld_register_host_trampoline(env, "<dispatch data free destructor>", host_fn<&noop_destructor>));
    mem.write_u32(block, dyld_lookup_symbol(env, "__NSConcreteGlobalBlock").value_or(0));
    // By the Blocks convention, copying a global block returns the same address, and
    // _dispatch_data_create tells this destructor from others by address alone.
    mem.write_u32(block + 4, kBlockIsGlobal);
    mem.write_u32(block + 8, 0);
    mem.write_u32(block + 12, invoke);
    mem.write_u32(block + 16, descriptor);
    mem.write_u32(descriptor, 0);
    mem.write_u32(descriptor + 4, 20);
    state(env).destructor_free_block = block;
  }
  return state(env).destructor_free_block;
}

GuestAddr build_data_empty(Environment& env) { return empty_data(env); }
// This symbol is a pointer variable, so its address must be that of a word holding the block's
// address. The empty object's symbol differs: there the object itself lies at the symbol's
// address.
GuestAddr build_destructor_free(Environment& env) {
  DispatchState& s = state(env);
  if (!s.destructor_free) {
    GuestAddr word = mem_static_alloc(env, 4);
    env.mem().write_u32(word, free_destructor_block(env));
    state(env).destructor_free = word;
  }
  return state(env).destructor_free;
}

// Null means that the address is no data object. Calls that cannot go on without one then crash
// the guest, while the size query answers 0 and write_data writes nothing.
DispatchDataState* data_of(Environment& env, GuestAddr d) {
  auto it = state(env).datas.find(d);
  return it == state(env).datas.end() ? nullptr : &it->second;
}

// Registers the leaf without counting a user; new_data counts one for each piece it stores, so a
// new leaf has to reach new_data to be owned.
uint32_t new_leaf(Environment& env, Leaf leaf) {
  DispatchState& s = state(env);
  uint32_t id = s.next_leaf++;
  s.leaves[id] = leaf;
  return id;
}

// A data object of the pieces (each leaf gains a user); an empty list is the empty object.
GuestAddr new_data(Environment& env, std::vector<Piece> pieces, std::string_view caller) {
  // Summed in 64 bits so that too large a total is seen: two pieces of 0x80000000 bytes give
  // 0x100000000, which in 32 bits would be 0 and pass for the empty object.
  uint64_t size = 0;
  for (const Piece& p : pieces) size += p.size;
  if (size > kSizeMax) env_crash_too_large(env, size, std::string(caller) + ": a data object");
  env_check_growth(env, uint64_t(pieces.size()) * sizeof(Piece), std::string(caller) + ": a data object's pieces");
  if (size == 0) return empty_data(env);
  GuestAddr obj = libdispatch_make_object(env, "OS_dispatch_data", 16);
  DispatchState& s = state(env);
  // Users are counted per piece, not per distinct leaf. Joining a one-piece object with itself
  // adds two users to its leaf, and drop_pieces takes two away again.
  for (const Piece& p : pieces) s.leaves[p.leaf].users++;
  // The count starts at one, the reference the caller receives.
  s.datas[obj] = DispatchDataState{std::move(pieces), uint32_t(size), 1};
  return obj;
}

// The last user of a leaf gone: its memory ends as it was given.
void drop_pieces(Environment& env, const std::vector<Piece>& pieces) {
  for (const Piece& p : pieces) {
    auto it = state(env).leaves.find(p.leaf);
    // Goes on to the next piece while another piece still uses the leaf.
    if (it == state(env).leaves.end() || --it->second.users) continue;
    // Copied out because the erase ends the record, and its fields are still needed to free the
    // buffer or queue the destructor.
    Leaf leaf = it->second;
    state(env).leaves.erase(it);
    if (leaf.end == Leaf::End::free) {
      libc_free_checked(env, leaf.bytes, "dispatch_data");
    } else if (leaf.end == Leaf::End::block) {
      // The copied destructor block goes along with the item. Afterwards the reference on the
      // queue that _dispatch_data_create took is given back.
      libdispatch_enqueue(env, leaf.queue, {DispatchWorkItem::Kind::Block, leaf.destructor});
      libdispatch_release_object(env, leaf.queue);
    }
  }
}

// The pieces of [offset, offset + length) of a data object.
std::vector<Piece> slice(const DispatchDataState& d, uint64_t offset, uint64_t length) {
  // With pieces of 10 and 20 bytes, offset 5 and length 10, the first piece gives its last 5 bytes
  // and the second its first 5. The result counts no users, so it is good while the source object
  // lives or until new_data takes it.
  std::vector<Piece> out;
  uint64_t at = 0;
  for (const Piece& p : d.pieces) {
    const uint64_t start = std::max(offset, at), end = std::min(offset + length, at + p.size);
    if (start < end) out.push_back(Piece{p.leaf, uint32_t(p.offset + (start - at)), uint32_t(end - start)});
    at += p.size;
    if (at >= offset + length) break;
  }
  return out;
}

// The piece's offset counts from the start of its leaf, not from the start of the data object.
GuestAddr piece_bytes(Environment& env, const Piece& p) { return state(env).leaves[p.leaf].bytes + p.offset; }

// The guest heap block for a copy the library makes.
GuestAddr heap_copy(Environment& env, GuestAddr from, GuestSize size) {
  GuestAddr block = env_heap(env).alloc(size);
  env.mem().copy_within(from, block, size);
  return block;
}

// dispatch_data_create: the app's bytes copied (the default destructor), kept and freed (the
// free destructor) or kept until its destructor block runs on the queue.
GuestAddr _dispatch_data_create(Environment& env, GuestAddr buffer, GuestSize size, GuestAddr queue,
                                GuestAddr destructor) {
  const bool frees = destructor && destructor == free_destructor_block(env);
  // No object will hold the buffer, so the destructor is due now: the free destructor frees a
  // buffer that is not null, and another block is queued at once.
  if (!buffer || size == 0) {
    if (frees && buffer) libc_free_checked(env, buffer, "dispatch_data_create");
    else if (destructor && !frees)
      libdispatch_enqueue(env, queue ? queue : libdispatch_global_queue(env, 0),
                          {DispatchWorkItem::Kind::Block, objc_block_copy(env, destructor)});
    return empty_data(env);
  }
  env.mem().check(buffer, size);
  Leaf leaf;
  leaf.size = size;
  if (!destructor) {
    leaf.bytes = heap_copy(env, buffer, size);
    leaf.end = Leaf::End::free;
  } else if (frees) {
    leaf.bytes = buffer;
    leaf.end = Leaf::End::free;
  } else {
    leaf.bytes = buffer;
    leaf.end = Leaf::End::block;
    // Copied because the app's block may live on its stack, while the leaf can outlast this call.
    leaf.destructor = objc_block_copy(env, destructor);
    leaf.queue = queue ? queue : libdispatch_global_queue(env, 0);
    // The leaf can outlive the app's own reference to the queue, so it holds one until drop_pieces
    // has submitted the destructor.
    libdispatch_retain_object(env, leaf.queue);
  }
  return new_data(env, {Piece{new_leaf(env, leaf), 0, size}}, "dispatch_data_create");
}

uint32_t _dispatch_data_get_size(Environment& env, GuestAddr d) {
  DispatchDataState* r = data_of(env, d);
  return r ? r->size : 0;
}

// For calls whose result would equal an object that exists already: the caller gets a reference of
// its own, just as with a new object.
GuestAddr retained(Environment& env, GuestAddr d) {
  libdispatch_retain_data_or_io(env, d);
  return d;
}

GuestAddr _dispatch_data_create_concat(Environment& env, GuestAddr a, GuestAddr b) {
  DispatchDataState* ra = data_of(env, a);
  DispatchDataState* rb = data_of(env, b);
  if (!ra || !rb) env_guest_crash(env, "dispatch_data_create_concat with an object that is no data");
  if (rb->size == 0) return retained(env, a);
  if (ra->size == 0) return retained(env, b);
  // The piece lists are joined, not the bytes. Both sources keep their lists, and new_data counts
  // the shared leaves again.
  std::vector<Piece> pieces = ra->pieces;
  pieces.insert(pieces.end(), rb->pieces.begin(), rb->pieces.end());
  return new_data(env, std::move(pieces), "dispatch_data_create_concat");
}

GuestAddr _dispatch_data_create_subrange(Environment& env, GuestAddr d, GuestSize offset, GuestSize length) {
  DispatchDataState* r = data_of(env, d);
  if (!r) env_guest_crash(env, "dispatch_data_create_subrange with an object that is no data");
  if (offset >= r->size || length == 0) return empty_data(env);
  // The length is cut to what is left: size 100, offset 90 and length 0xFFFFFFFF give 10. The
  // subtraction cannot wrap, since offsets at or past the end returned above.
  const uint64_t n = std::min<uint64_t>(length, r->size - offset);
  if (offset == 0 && n == r->size) return retained(env, d);
  return new_data(env, slice(*r, offset, n), "dispatch_data_create_subrange");
}

// A contiguous object: the object itself when it has one piece, else a copy in one block.
GuestAddr _dispatch_data_create_map(Environment& env, GuestAddr d, GuestAddr buffer_out, GuestAddr size_out) {
  DispatchDataState* r = data_of(env, d);
  if (!r) env_guest_crash(env, "dispatch_data_create_map with an object that is no data");
  GuestAddr result, bytes = 0;
  const uint32_t size = r->size;
  if (r->pieces.size() <= 1) {
    result = retained(env, d);
    // The empty object has no piece to look at, so its reported address stays 0.
    if (size) bytes = piece_bytes(env, r->pieces[0]);
  } else {
    const std::vector<Piece> pieces = r->pieces;
    GuestAddr block = env_heap(env).alloc(size);
    GuestAddr at = block;
    for (const Piece& p : pieces) {
      env.mem().copy_within(piece_bytes(env, p), at, p.size);
      at += p.size;
    }
    Leaf leaf;
    leaf.bytes = bytes = block;
    leaf.size = size;
    leaf.end = Leaf::End::free;
    result = new_data(env, {Piece{new_leaf(env, leaf), 0, size}}, "dispatch_data_create_map");
  }
  // Either output may be null. The address written here stays good while the returned object is
  // held, since that object keeps the leaf in use.
  if (buffer_out) env.mem().write_u32(buffer_out, bytes);
  if (size_out) env.mem().write_u32(size_out, size);
  return result;
}

// The region object of one piece: the object itself when it is that one piece.
GuestAddr region_of(Environment& env, GuestAddr d, const DispatchDataState& r, size_t i) {
  if (r.pieces.size() == 1) return retained(env, d);
  return new_data(env, {r.pieces[i]}, "dispatch_data_apply");
}

// The applier block sees each piece once, in order, with its region, offset, bytes and size; a
// false answer stops the walk, and the call answers false.
bool _dispatch_data_apply(Environment& env, GuestAddr d, GuestAddr applier) {
  DispatchDataState* r = data_of(env, d);
  if (!r) env_guest_crash(env, "dispatch_data_apply with an object that is no data");
  // The walk uses copies, because the applier is guest code that can create and release objects,
  // and r points into the table those calls change.
  const std::vector<Piece> pieces = r->pieces;
  const DispatchDataState whole = *r;
  const GuestAddr invoke = objc_block_invoke(env, applier);
  uint32_t offset = 0;
  for (size_t i = 0; i < pieces.size(); i++) {
    GuestAddr region = region_of(env, d, whole, i);
    const uint32_t words[5] = {applier, region, offset, piece_bytes(env, pieces[i]), pieces[i].size};
    // A guest bool occupies the low byte of the result, so the upper bits must not decide whether
    // the walk goes on.
    const bool go_on = (env_call_guest(env, invoke, words) & 0xFF) != 0;
    // Released before the answer is looked at, so that stopping early gives the region back too.
    libdispatch_release_object(env, region);
    if (!go_on) return false;
    offset += pieces[i].size;
  }
  return true;
}

// The region that holds the location, with its offset in the object; past the end the empty
// object, with the object's size as its offset.
GuestAddr _dispatch_data_copy_region(Environment& env, GuestAddr d, GuestSize location, GuestAddr offset_out) {
  DispatchDataState* r = data_of(env, d);
  if (!r) env_guest_crash(env, "dispatch_data_copy_region with an object that is no data");
  const GuestMemory& mem = env.mem();
  if (location >= r->size) {
    if (offset_out) mem.write_u32(offset_out, r->size);
    return empty_data(env);
  }
  uint32_t at = 0;
  for (size_t i = 0; i < r->pieces.size(); i++) {
    const uint32_t size = r->pieces[i].size;
    // With pieces of 10 and 20 bytes, location 12 is not below 10, so at becomes 10; it is below
    // 30, so the second piece is the region and 10 its offset. The sum cannot overflow, as
    // new_data bounds the total size.
    if (location < at + size) {
      if (offset_out) mem.write_u32(offset_out, at);
      return region_of(env, d, *r, i);
    }
    at += size;
  }
  return empty_data(env);
}

// ---- I/O channels ----

DispatchIoState* channel_of(Environment& env, GuestAddr ch) {
  // The pointer is good until the record is erased, which pump can do; callers look the channel up
  // again after such steps.
  auto it = state(env).channels.find(ch);
  return it == state(env).channels.end() ? nullptr : &it->second;
}

// Takes a reference that the operation or channel record then owns: end_op gives back an
// operation's, and pump a channel's when it erases the record.
GuestAddr handler_queue(Environment& env, GuestAddr queue) {
  GuestAddr q = queue ? queue : libdispatch_global_queue(env, 0);
  libdispatch_retain_object(env, q);
  return q;
}

GuestAddr _dispatch_io_create(Environment& env, uint32_t type, int32_t fd, GuestAddr queue, GuestAddr cleanup) {
  // Type 0 is a stream channel and 1 a random-access one; other values make no channel.
  if (type > 1) return 0;
  DispatchIoState rec;
  rec.fd = fd;
  rec.random = type == 1;
  if (rec.random) {
    int host = libc_descriptor_host_fd(env, fd);
    off_t at = host >= 0 ? ::lseek(host, 0, SEEK_CUR) : 0;
    // Offsets on a random channel count from the descriptor's position at creation: created at
    // position 100, a read at offset 20 starts at byte 120. A descriptor that cannot seek, such as
    // a pipe, starts at 0.
    rec.start = at < 0 ? 0 : at;
  }
  rec.queue = handler_queue(env, queue);
  rec.cleanup = cleanup ? objc_block_copy(env, cleanup) : 0;
  GuestAddr ch = libdispatch_make_object(env, "OS_dispatch_io", 16);
  state(env).channels[ch] = std::move(rec);
  return ch;
}

// A channel for a path the guest's own open accepts (the app's folder read-only, the sandbox),
// opened with the flags at its first operation; a relative path makes no channel.
GuestAddr _dispatch_io_create_with_path(Environment& env, uint32_t type, GuestAddr path, int32_t oflag,
                                        uint32_t mode, GuestAddr queue, GuestAddr cleanup) {
  if (type > 1 || !path) return 0;
  std::string p = env.mem().read_cstring(path);
  if (p.empty() || p[0] != '/') return 0;
  // The descriptor -1 marks the channel as not opened yet, which open_path looks for.
  GuestAddr ch = _dispatch_io_create(env, type, -1, queue, cleanup);
  DispatchIoState& rec = *channel_of(env, ch);
  rec.path = std::move(p);
  rec.oflag = oflag;
  rec.mode = mode;
  return ch;
}

// Opens a path channel's file: a descriptor of the app's table, the channel's own.
void open_path(Environment& env, DispatchIoState& rec) {
  // Nothing to do for a channel made from a descriptor, one already open or one whose opening
  // failed. So pump can call this before each step, and a failure is kept for the operations that
  // follow.
  if (rec.path.empty() || rec.fd >= 0 || rec.open_error) return;
  // The guest's flag bits are translated one by one, as the host's may differ. The low two bits
  // are the access: 0 reads, 1 writes, 2 does both. For example, 0x601 becomes write, create and
  // truncate.
  const uint32_t access = uint32_t(rec.oflag) & 3;
  HostOpenFlags f;
  f.read = access != 1;
  f.write = access == 1 || access == 2;
  f.append = rec.oflag & 0x8;
  f.create = rec.oflag & 0x200;
  f.truncate = rec.oflag & 0x400;
  f.exclusive = rec.oflag & 0x800;
  HostOpenResult r = libc_open_host_file(env, rec.path, f);
  if (r.fd < 0) {
    // A failure without a number becomes ENOENT, because an open_error of 0 stands for no failure.
    rec.open_error = int32_t(r.error ? r.error : kEnoent);
    return;
  }
  int32_t fd = libc_alloc_descriptor(env, DescriptorEntry{r.fd, std::nullopt});
  if (fd < 0) {
    rec.open_error = int32_t(libc_errno(env));
    return;
  }
  rec.fd = fd;
  // Tells clean_up to close this descriptor; one the app passed in stays the app's to close.
  rec.owns_fd = true;
}

// Reads up to `want` bytes at the channel's place into pieces of the guest heap: the data read,
// whether the file ended, and the error.
struct ReadResult {
  // Their leaves have no user yet, so the list has to be handed to new_data, which takes them
  // over.
  std::vector<Piece> pieces;
  uint64_t total = 0;
  bool end = false;
  // Can come together with pieces: when a third piece fails, the two read before it are still
  // delivered.
  uint32_t error = 0;
};
ReadResult read_pieces(Environment& env, int32_t fd, bool random, int64_t at, uint64_t want) {
  ReadResult r;
  // Goes on after a short read. For a 10-byte file and want 100, the first read gives 10 bytes,
  // and the second asks for 90 and gets 0, which sets end.
  while (r.total < want) {
    const uint32_t n = uint32_t(std::min<uint64_t>(want - r.total, kReadPiece));
    // Asked beforehand, so that a full guest heap reaches the handler as ENOMEM, with the pieces
    // read so far.
    if (!env_heap(env).can_alloc(n)) {
      r.error = kEnomem;
      break;
    }
    GuestAddr block = env_heap(env).alloc(n);
    int32_t got;
    if (random) {
      // A positioned read does not move the descriptor, so the bytes already taken are added to
      // the place by hand.
      PreadResult p = libc_pread_descriptor(env, fd, block, n, at + int64_t(r.total));
      got = p.count;
      if (got < 0) r.error = p.error;
    } else {
      // A pipe end with nothing to read yet is EAGAIN here: the step cannot wait and run again.
      const std::optional<int32_t> read =
          libc_stream_would_block(env, fd, false) ? std::nullopt : libc_read_descriptor(env, fd, block, n);
      got = read.value_or(-1);
      if (got < 0) r.error = read ? libc_errno(env) : kEagain;
    }
    if (got <= 0) {
      // A failed read or the end of the file leaves the block unused, so it goes back at once.
      // Only a count of 0 is the end; a negative one has set the error above.
      env_heap(env).free(block);
      r.end = got == 0;
      break;
    }
    Leaf leaf;
    leaf.bytes = block;
    // The bytes received, not the block's size: 10 bytes read into a 1 MiB block make a 10-byte
    // piece.
    leaf.size = uint32_t(got);
    leaf.end = Leaf::End::free;
    r.pieces.push_back(Piece{new_leaf(env, leaf), 0, uint32_t(got)});
    r.total += uint32_t(got);
  }
  return r;
}

// Writes the data's bytes from its start, up to `most`, at the channel's place: bytes written and
// the error.
std::pair<uint64_t, uint32_t> write_data(Environment& env, int32_t fd, bool random, int64_t at, GuestAddr data,
                                         uint64_t most) {
  DispatchDataState* d = data_of(env, data);
  if (!d) return {0, 0};
  // Covers at most the smaller of the limit and the object's size, so the loop can write each
  // piece whole.
  const std::vector<Piece> pieces = slice(*d, 0, std::min<uint64_t>(most, d->size));
  uint64_t written = 0;
  for (const Piece& p : pieces) {
    GuestAddr bytes = piece_bytes(env, p);
    int64_t w;
    if (random) {
      int host = libc_descriptor_host_fd(env, fd);
      if (host < 0) return {written, kEbadf};
      std::span<const uint8_t> src = env.mem().bytes(bytes, p.size);
      w = ::pwrite(host, src.data(), src.size(), off_t(at + int64_t(written)));
      if (w < 0) return {written, kEio};
      // The bytes went straight to the host descriptor, so the vnode sources are told from here.
      if (w > 0) libdispatch_file_event(env, host, kVnodeWrite);
    } else {
      const std::optional<int32_t> wrote =
          libc_stream_would_block(env, fd, true) ? std::nullopt : libc_write_descriptor(env, fd, bytes, p.size);
      if (!wrote) return {written, kEagain};  // a full pipe
      w = *wrote;
      if (w < 0) return {written, libc_errno(env)};
    }
    written += uint64_t(w);
    // A short write ends the call without an error; the caller sees it by comparing the count with
    // the size.
    if (uint64_t(w) < p.size) return {written, 0};
  }
  return {written, 0};
}

// What one step of a read or write gives its handler: (done, data, error), the data new.
struct Step {
  bool done = true;
  // Carries one reference of its own, which pump puts among the done hook's releases.
  GuestAddr data = 0;
  uint32_t error = 0;
};

Step read_step(Environment& env, DispatchIoState& rec, DispatchIoOp& op) {
  // A length of SIZE_MAX has no bound and is not counted down below; such a read ends at the end
  // of the file or on an error.
  const uint64_t left = op.left == kSizeMax ? ~0ull : op.left;
  // One call takes at most the high-water mark; with a low-water mark, pieces of at least it.
  uint64_t want = std::min(left, rec.high_water);
  // With a low-water mark of 64 KiB, no high-water limit and 5 MiB to read from a long enough
  // file, each step takes 1 MiB, so the handler is called five times. Without a low-water mark one
  // step takes all that the high-water mark allows.
  if (rec.low_water != ~0ull) want = std::min(want, std::max<uint64_t>(rec.low_water, kReadPiece));
  ReadResult r = read_pieces(env, rec.fd, rec.random, rec.start + op.offset, want);
  if (op.left != kSizeMax) op.left -= r.total;
  op.offset += int64_t(r.total);
  Step s;
  s.data = new_data(env, std::move(r.pieces), "dispatch_io_read");
  s.error = r.error;
  // A read of length 0 is done in its first step, since left is 0 from the start, and its handler
  // gets the empty object.
  s.done = r.end || r.error || op.left == 0;
  return s;
}

Step write_step(Environment& env, DispatchIoState& rec, DispatchIoOp& op) {
  const uint32_t size = _dispatch_data_get_size(env, op.data);
  // Starts at the front of op.data, which after each step is just the unwritten rest, while
  // op.offset moves on by the bytes written. For 100 bytes and a high-water mark of 40, the
  // handler sees a rest of 60, then 20, then NULL with done set.
  auto [written, error] = write_data(env, rec.fd, rec.random, rec.start + op.offset, op.data, rec.high_water);
  op.offset += int64_t(written);
  GuestAddr rest = written >= size ? 0 : _dispatch_data_create_subrange(env, op.data, GuestSize(written), size);
  // Released after the rest is made, so that the leaves both share keep a user throughout.
  libdispatch_release_object(env, op.data);
  op.data = rest;
  Step s;
  s.error = error;
  // A step that wrote nothing also ends the operation, or it would be submitted again without
  // making progress.
  s.done = !rest || error || written == 0;
  // The operation keeps one reference on the rest for its next step, and the handler's copy needs
  // another.
  if (rest) s.data = retained(env, rest);
  return s;
}

void end_op(Environment& env, DispatchIoOp& op) {
  if (op.data) libdispatch_release_object(env, op.data);
  // A barrier that was submitted has passed its block to the work item and holds 0 here; a
  // cancelled one still has its block.
  if (op.handler) objc_block_release(env, op.handler);
  libdispatch_release_object(env, op.queue);
  op = DispatchIoOp{};
}

// The channel is done with its descriptor: the cleanup handler gets the error of its opening (0
// when it opened), the descriptor it opened itself is closed.
void clean_up(Environment& env, GuestAddr ch, DispatchIoState& rec) {
  // Set first, as pump looks at it to run the cleanup once and to decide whether the record may
  // go.
  rec.cleaned = true;
  if (rec.owns_fd) libc_close_descriptor(env, rec.fd);
  rec.fd = -1;
  if (rec.cleanup) {
    // The exchange hands the block over to the item and leaves 0 behind, so that it is submitted
    // once.
    DispatchWorkItem item{DispatchWorkItem::Kind::BlockWords, std::exchange(rec.cleanup, 0)};
    item.words = {uint32_t(rec.open_error)};
    libdispatch_enqueue(env, rec.queue, item);
  }
  (void)ch;
}

// Submits the next step of the channel's first operation, when none runs.
void pump(Environment& env, GuestAddr ch) {
  // Loops until a step is submitted or nothing is left to do, and looks the record up anew on each
  // pass.
  for (;;) {
    DispatchIoState* rec = channel_of(env, ch);
    // At most one step per channel is outstanding, which keeps the handlers in the order of the
    // operations.
    if (!rec || rec->step_pending) return;
    // An operation is marked finished when its last step is submitted, but stays at the front
    // until that step's handler has run. That is why it is removed here, on a later call.
    if (!rec->ops.empty() && rec->ops.front().finished) {
      DispatchIoOp done = std::move(rec->ops.front());
      rec->ops.pop_front();
      end_op(env, done);
      continue;
    }
    if (rec->ops.empty()) {
      // Cleanup waits for an empty list, so operations accepted before the close still have the
      // descriptor.
      if (rec->closing && !rec->cleaned) clean_up(env, ch, *rec);
      rec = channel_of(env, ch);
      // A closed channel that the app still references keeps its record, so that later operations
      // on it can be answered with ECANCELED.
      if (rec && rec->cleaned && rec->refs == 0) {
        // Read out before the erase destroys the record, which owns this reference.
        GuestAddr queue = rec->queue;
        state(env).channels.erase(ch);
        libdispatch_release_object(env, queue);
        libdispatch_free_object(env, ch);
      }
      return;
    }
    open_path(env, *rec);
    DispatchIoOp& op = rec->ops.front();
    DispatchWorkItem item;
    std::vector<GuestAddr> releases;
    if (op.kind == DispatchIoOp::Kind::barrier) {
      op.finished = true;
      // The next pass finds it finished, removes it and releases its block.
      if (op.cancelled) continue;  // a barrier of a stopped channel never runs
      item = {DispatchWorkItem::Kind::Block, std::exchange(op.handler, 0)};
    } else {
      Step s;
      // Cancellation comes before an opening error, and either one keeps the descriptor from being
      // touched.
      if (op.cancelled) s.error = kEcanceled;
      else if (rec->open_error) s.error = uint32_t(rec->open_error);
      else if (op.kind == DispatchIoOp::Kind::read) s = read_step(env, *rec, op);
      else if (op.kind == DispatchIoOp::Kind::write) s = write_step(env, *rec, op);
      rec = channel_of(env, ch);
      DispatchIoOp& now = rec->ops.front();
      if (s.error) s.done = true;
      // A read handler gets the empty object rather than NULL, also when the read was cancelled or
      // the file did not open.
      if (!s.data && now.kind == DispatchIoOp::Kind::read) s.data = empty_data(env);
      now.finished = s.done;
      // Each step's item takes a block copy of its own, since the operation needs its handler for
      // the steps that follow.
      item = {DispatchWorkItem::Kind::BlockWords, objc_block_copy(env, now.handler)};
      item.words = {uint32_t(s.done), s.data, s.error};
      if (s.data) releases.push_back(s.data);
    }
    rec = channel_of(env, ch);
    // Set before the enqueue, so that a call of pump from then on returns until the step is
    // reported done.
    rec->step_pending = true;
    // The hook names the channel, which has to be pumped again after the handler, and the data
    // reference to give back.
    item.done_token = libdispatch_done_token(env, DispatchDoneHook{0, ch, std::move(releases)});
    libdispatch_enqueue(env, rec->ops.front().queue, item);
    return;
  }
}

void add_op(Environment& env, GuestAddr ch, DispatchIoOp op) {
  DispatchIoState* rec = channel_of(env, ch);
  if (!rec) env_guest_crash(env, "dispatch I/O on invalid channel " + hex_text(ch));
  // The operation is still put in line, so its handler gets ECANCELED after those before it; a
  // barrier is dropped without running.
  if (rec->closing) op.cancelled = true;
  rec->ops.push_back(op);
  pump(env, ch);
}

// On an idle channel the first read happens inside this call, through add_op and pump; only the
// handler waits for its queue.
void _dispatch_io_read(Environment& env, GuestAddr ch, int64_t offset, GuestSize length, GuestAddr queue,
                       GuestAddr handler) {
  DispatchIoOp op;
  op.kind = DispatchIoOp::Kind::read;
  op.offset = offset;
  op.left = length;
  op.queue = handler_queue(env, queue);
  op.handler = objc_block_copy(env, handler);
  add_op(env, ch, op);
}

void _dispatch_io_write(Environment& env, GuestAddr ch, int64_t offset, GuestAddr data, GuestAddr queue,
                        GuestAddr handler) {
  if (!data_of(env, data)) env_guest_crash(env, "dispatch_io_write with an object that is no data");
  DispatchIoOp op;
  op.kind = DispatchIoOp::Kind::write;
  op.offset = offset;
  // The app may release its data right after this call, while the operation can still wait behind
  // others.
  op.data = retained(env, data);
  op.queue = handler_queue(env, queue);
  op.handler = objc_block_copy(env, handler);
  add_op(env, ch, op);
}

// A barrier runs on the channel's queue once the operations before it are done.
void _dispatch_io_barrier(Environment& env, GuestAddr ch, GuestAddr barrier) {
  DispatchIoState* rec = channel_of(env, ch);
  if (!rec) env_guest_crash(env, "dispatch_io_barrier on invalid channel " + hex_text(ch));
  DispatchIoOp op;
  op.kind = DispatchIoOp::Kind::barrier;
  // The operation takes its own reference on the channel's queue, because end_op releases one for
  // each operation.
  op.queue = handler_queue(env, rec->queue);
  op.handler = objc_block_copy(env, barrier);
  add_op(env, ch, op);
}

// Closing lets the operations end (DISPATCH_IO_STOP: those not begun end at once with
// ECANCELED), then the cleanup handler runs; later operations end with ECANCELED.
void _dispatch_io_close(Environment& env, GuestAddr ch, uint32_t flags) {
  DispatchIoState* rec = channel_of(env, ch);
  if (!rec || rec->closing) return;
  rec->closing = true;
  // A pending step belongs to the operation at index 0, which has therefore begun and is left to
  // end by itself. With no step pending, cancelling starts at 0.
  if (flags & 1)
    for (size_t i = rec->step_pending ? 1 : 0; i < rec->ops.size(); i++) rec->ops[i].cancelled = true;
  // A channel with no operations left is cleaned up right here.
  pump(env, ch);
}

int32_t _dispatch_io_get_descriptor(Environment& env, GuestAddr ch) {
  DispatchIoState* rec = channel_of(env, ch);
  // A path channel answers -1 until its first operation opens the file, and a cleaned one does so
  // again.
  return rec && !rec->cleaned ? rec->fd : -1;
}

void _dispatch_io_set_high_water(Environment& env, GuestAddr ch, GuestSize n) {
  if (DispatchIoState* rec = channel_of(env, ch)) {
    // A mark of 0 becomes 1, because with 0 read_step would take no bytes, see neither end nor
    // error, and submit its handler over and over.
    rec->high_water = n == kSizeMax ? ~0ull : std::max<uint64_t>(n, 1);
    // Keeps the low mark at or below the high one, with the latest call winning: a low mark of 100
    // drops to 40 when the high one is set to 40, and the low setter raises the high mark
    // likewise.
    rec->low_water = std::min(rec->low_water, rec->high_water);
  }
}
void _dispatch_io_set_low_water(Environment& env, GuestAddr ch, GuestSize n) {
  if (DispatchIoState* rec = channel_of(env, ch)) {
    rec->low_water = n == kSizeMax ? ~0ull : n;
    rec->high_water = std::max(rec->high_water, rec->low_water);
  }
}
// Each step finishes at once, so no partial result waits for the interval; it is kept as set.
void _dispatch_io_set_interval(Environment& env, GuestAddr ch, uint64_t interval, uint32_t) {
  if (DispatchIoState* rec = channel_of(env, ch)) rec->interval_ns = interval;
}

// dispatch_read and dispatch_write: one operation on a descriptor, its handler called once with
// the data read (or left unwritten, NULL when all went) and the error.
void _dispatch_read(Environment& env, int32_t fd, GuestSize length, GuestAddr queue, GuestAddr handler) {
  // Reads before the call returns, in pieces of at most 1 MiB; the handler gets them joined as one
  // data object.
  ReadResult r = read_pieces(env, fd, false, 0, length == kSizeMax ? ~0ull : length);
  DispatchWorkItem item{DispatchWorkItem::Kind::BlockWords, objc_block_copy(env, handler)};
  GuestAddr data = new_data(env, std::move(r.pieces), "dispatch_read");
  item.words = {data, r.error};
  // The item's words carry the address alone, so the reference made by new_data is listed here for
  // release after the handler.
  item.done_token = libdispatch_done_token(env, DispatchDoneHook{0, 0, {data}});
  libdispatch_enqueue(env, queue ? queue : libdispatch_global_queue(env, 0), item);
}

void _dispatch_write(Environment& env, int32_t fd, GuestAddr data, GuestAddr queue, GuestAddr handler) {
  DispatchDataState* d = data_of(env, data);
  if (!d) env_guest_crash(env, "dispatch_write with an object that is no data");
  const uint32_t size = d->size;
  // The data needs no extra reference, as the writing is over before this call returns; what is
  // left over becomes an object of its own.
  auto [written, error] = write_data(env, fd, false, 0, data, size);
  GuestAddr rest = written >= size ? 0 : _dispatch_data_create_subrange(env, data, GuestSize(written), size);
  DispatchWorkItem item{DispatchWorkItem::Kind::BlockWords, objc_block_copy(env, handler)};
  item.words = {rest, error};
  std::vector<GuestAddr> releases;
  if (rest) releases.push_back(rest);
  item.done_token = libdispatch_done_token(env, DispatchDoneHook{0, 0, std::move(releases)});
  libdispatch_enqueue(env, queue ? queue : libdispatch_global_queue(env, 0), item);
}

constexpr HostFunctionEntry kDispatchIoTable[] = {
    {"_dispatch_data_create", host_fn<&_dispatch_data_create>},
    {"_dispatch_data_get_size", host_fn<&_dispatch_data_get_size>},
    {"_dispatch_data_create_concat", host_fn<&_dispatch_data_create_concat>},
    {"_dispatch_data_create_subrange", host_fn<&_dispatch_data_create_subrange>},
    {"_dispatch_data_create_map", host_fn<&_dispatch_data_create_map>},
    {"_dispatch_data_apply", host_fn<&_dispatch_data_apply>},
    {"_dispatch_data_copy_region", host_fn<&_dispatch_data_copy_region>},
    {"_dispatch_io_create", host_fn<&_dispatch_io_create>},
    {"_dispatch_io_create_with_path", host_fn<&_dispatch_io_create_with_path>},
    {"_dispatch_io_read", host_fn<&_dispatch_io_read>},
    {"_dispatch_io_write", host_fn<&_dispatch_io_write>},
    {"_dispatch_io_barrier", host_fn<&_dispatch_io_barrier>},
    {"_dispatch_io_close", host_fn<&_dispatch_io_close>},
    {"_dispatch_io_get_descriptor", host_fn<&_dispatch_io_get_descriptor>},
    {"_dispatch_io_set_high_water", host_fn<&_dispatch_io_set_high_water>},
    {"_dispatch_io_set_low_water", host_fn<&_dispatch_io_set_low_water>},
    {"_dispatch_io_set_interval", host_fn<&_dispatch_io_set_interval>},
    {"_dispatch_read", host_fn<&_dispatch_read>},
    {"_dispatch_write", host_fn<&_dispatch_write>},
};

// Each symbol is paired with the function that builds it; a repeated call returns the address made
// by the first.
constexpr DataSymbolEntry kDispatchIoData[] = {
    {"__dispatch_data_empty", &build_data_empty},
    {"__dispatch_data_destructor_free", &build_destructor_free},
};

}  // namespace

// The answer tells whether the object was a data object or a channel, so that a caller can go on
// to other kinds on false.
bool libdispatch_retain_data_or_io(Environment& env, GuestAddr object) {
  DispatchState& s = state(env);
  if (auto it = s.datas.find(object); it != s.datas.end()) {
    if (object != s.data_empty) it->second.refs++;
    return true;
  }
  if (auto it = s.channels.find(object); it != s.channels.end()) {
    it->second.refs++;
    return true;
  }
  return false;
}

bool libdispatch_release_data_or_io(Environment& env, GuestAddr object) {
  DispatchState& s = state(env);
  if (auto it = s.datas.find(object); it != s.datas.end()) {
    // The shared empty object is static, so releases of it are accepted without counting.
    if (object == s.data_empty) return true;
    if (--it->second.refs) return true;
    // The pieces are taken out before the record goes, since dropping them comes last and can
    // queue destructor blocks.
    std::vector<Piece> pieces = std::move(it->second.pieces);
    s.datas.erase(it);
    libdispatch_free_object(env, object);
    drop_pieces(env, pieces);
    return true;
  }
  if (auto it = s.channels.find(object); it != s.channels.end()) {
    DispatchIoState& rec = it->second;
    // A channel without references can still be finishing its operations; a further release must
    // not wrap the count.
    if (rec.refs == 0) return true;
    if (--rec.refs) return true;
    rec.closing = true;  // the last reference closes the channel
    // The record and its object outlive the last reference until the remaining operations and the
    // cleanup are through; pump then frees both.
    pump(env, object);
    return true;
  }
  return false;
}

void libdispatch_io_step_done(Environment& env, GuestAddr channel) {
  DispatchIoState* rec = channel_of(env, channel);
  if (!rec) return;
  // Has to come before pump, which returns at once while a step is pending. pump then removes the
  // operation if it is finished, or else submits its next step.
  rec->step_pending = false;
  pump(env, channel);
}

std::span<const HostFunctionEntry> libc_dispatch_io_functions() { return kDispatchIoTable; }
std::span<const DataSymbolEntry> libc_dispatch_io_data_symbols() { return kDispatchIoData; }

}  // namespace vh
