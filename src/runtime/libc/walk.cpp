// File-tree walks: fts_open, fts_read, fts_children, fts_set and fts_close over the guest file
// system, and ftw and nftw on top of them, as the BSD library builds them.
#include "runtime/libc/walk.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/core/env.h"
#include "runtime/core/fs.h"
#include "runtime/core/run_loop.h"
#include "runtime/libc/descriptors.h"
#include "runtime/libc/dirent.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/posix_state.h"
#include "runtime/libc/posix_util.h"
#include "runtime/libc/stdlib.h"

namespace vh {

namespace {

// fts_open's options.
constexpr uint32_t kFtsComfollow = 0x1, kFtsLogical = 0x2, kFtsNostat = 0x8, kFtsSeedot = 0x20,
                   kFtsOptionMask = 0xFF, kFtsNameonly = 0x100;
// fts_info values.
constexpr uint16_t kFtsD = 1, kFtsDc = 2, kFtsDefault = 3, kFtsDot = 5, kFtsDp = 6, kFtsF = 8, kFtsNs = 10,
                   kFtsNsok = 11, kFtsSl = 12, kFtsSlnone = 13;
// fts_set's instructions.
constexpr uint16_t kFtsAgain = 1, kFtsFollow = 2, kFtsNoinstr = 3, kFtsSkip = 4;
constexpr uint32_t kEloop = 62;

// The guest's FTS (40 bytes) and FTSENT (the name from byte 68) records, 32-bit layout.
constexpr GuestSize kFtsSize = 40;
constexpr GuestAddr kEntCycle = 0, kEntParent = 4, kEntLink = 8, kEntAccpath = 20, kEntPath = 24, kEntErrno = 28,
                    kEntPathlen = 36, kEntNamelen = 38, kEntIno = 40, kEntDev = 48, kEntNlink = 52, kEntLevel = 54,
                    kEntInfo = 56, kEntInstr = 60, kEntStatp = 64, kEntName = 68;

// The host record of one FTSENT.
struct FtsNode {
  std::string path;      // fts_path
  std::string resolved;  // the guest path it names, links applied (for cycles)
  GuestAddr parent = 0;
  int level = 0;
  bool children_built = false;
  std::vector<GuestAddr> children;
};

struct FtsStream {
  uint32_t options = 0;
  GuestAddr compare = 0;
  GuestAddr root_parent = 0;  // the entry above the roots, level -1
  GuestAddr first_root = 0;
  GuestAddr current = 0;
  bool ended = false;
  std::map<GuestAddr, FtsNode> nodes;
  std::vector<GuestAddr> done;  // entries left behind, freed at the next read
};

struct FtsState {
  std::map<GuestAddr, FtsStream> streams;  // by FTS address
};

FtsState& fts_state(Environment& env) { return env_state<FtsState>(env); }

FtsStream* find_fts(Environment& env, GuestAddr fts) {
  auto& streams = fts_state(env).streams;
  auto it = streams.find(fts);
  return it == streams.end() ? nullptr : &it->second;
}

// What a path is, without following a link of its own last component when follow is false.
struct PathFacts {
  bool exists = false, directory = false, link = false;
  std::optional<HostFileMetadata> meta;
  std::string resolved;
};

PathFacts facts_of(Environment& env, const std::string& path, bool follow) {
  const GuestFileSystem& fs = env_fs(env);
  PathFacts f;
  const std::string normal = fs_normalize_path(fs, path);
  if (!follow && fs_read_link(fs, normal)) {
    f.exists = f.link = true;
    f.resolved = fs_normalize_link_path(fs, normal);
    return f;
  }
  f.resolved = fs_resolve_symlinks(fs, normal);
  if (auto m = fs_host_path(fs, f.resolved)) f.meta = libc_host_metadata_path(m->host.c_str());
  if (!f.meta && fs_is_dir(fs, f.resolved)) f.meta = HostFileMetadata{true, 0, 0};
  f.exists = f.meta.has_value();
  f.directory = f.exists && f.meta->directory;
  return f;
}

// Fills an entry's info, errno and stat record from its path.
void stat_entry(Environment& env, FtsStream& s, GuestAddr ent, bool nostat) {
  const GuestMemory& mem = posix_memory(env);
  FtsNode& node = s.nodes.at(ent);
  const bool follow = (s.options & kFtsLogical) || (node.level == 0 && (s.options & kFtsComfollow));
  PathFacts f = facts_of(env, node.path, follow);
  const GuestAddr statp = mem.read_u32(ent + kEntStatp);
  mem.fill(statp, 0, kStatSize);
  mem.write_u32(ent + kEntErrno, 0);
  uint16_t info;
  if (f.link) {
    info = facts_of(env, node.path, true).exists ? kFtsSl : kFtsSlnone;
    libc_fill_stat(mem, statp, HostFileMetadata{false, 0, 0});
    mem.write_u16(statp + 4, 0120755);
  } else if (!f.exists) {
    // A link that leads nowhere when followed, or nothing at all.
    const bool dangling = follow && facts_of(env, node.path, false).link;
    info = dangling ? kFtsSlnone : kFtsNs;
    if (!dangling) mem.write_u32(ent + kEntErrno, kEnoent);
  } else if (nostat && !f.directory) {
    info = kFtsNsok;
  } else {
    libc_fill_stat(mem, statp, *f.meta);
    info = kFtsF;
    if (f.directory) {
      const std::string name(mem.cstr_bytes(ent + kEntName));
      info = name == "." || name == ".." ? kFtsDot : kFtsD;
      // A folder met again below itself (through a link) is a cycle: it is not entered.
      for (GuestAddr up = node.parent; up && up != s.root_parent; up = s.nodes.at(up).parent)
        if (s.nodes.at(up).resolved == f.resolved) {
          info = kFtsDc;
          mem.write_u32(ent + kEntCycle, up);
          break;
        }
    }
  }
  node.resolved = f.resolved;
  mem.write_u16(ent + kEntInfo, info);
}

// A new entry: one heap block holding the FTSENT with its name, the stat record and the path.
GuestAddr make_entry(Environment& env, FtsStream& s, const std::string& name, const std::string& path, int level,
                     GuestAddr parent) {
  const GuestMemory& mem = posix_memory(env);
  const size_t name_end = (kEntName + name.size() + 1 + 3) / 4 * 4;
  const GuestSize size = GuestSize(name_end + kStatSize + path.size() + 1);
  const GuestAddr ent = env_heap(env).alloc(size);
  mem.fill(ent, 0, size);
  const GuestAddr statp = ent + GuestAddr(name_end), text = statp + kStatSize;
  mem.write_cstr(ent + kEntName, name);
  mem.write_cstr(text, path);
  mem.write_u32(ent + kEntParent, parent);
  mem.write_u32(ent + kEntAccpath, text);
  mem.write_u32(ent + kEntPath, text);
  mem.write_u16(ent + kEntPathlen, uint16_t(std::min<size_t>(path.size(), 0xFFFF)));
  mem.write_u16(ent + kEntNamelen, uint16_t(std::min<size_t>(name.size(), 0xFFFF)));
  mem.write_u64(ent + kEntIno, 1);
  mem.write_u32(ent + kEntDev, 1);
  mem.write_u16(ent + kEntNlink, 1);
  mem.write_u16(ent + kEntLevel, uint16_t(int16_t(level)));
  mem.write_u16(ent + kEntInstr, kFtsNoinstr);
  mem.write_u32(ent + kEntStatp, statp);
  FtsNode node;
  node.path = path;
  node.parent = parent;
  node.level = level;
  s.nodes[ent] = std::move(node);
  return ent;
}

// Orders a list of entries with the app's compare function (through pointers to the entry
// pointers) and links them in that order; the first entry.
GuestAddr link_entries(Environment& env, FtsStream& s, std::vector<GuestAddr>& list) {
  const GuestMemory& mem = posix_memory(env);
  if (s.compare && list.size() > 1) {
    GuestHeap& heap = env_heap(env);
    const GuestAddr array = heap.alloc(GuestSize(list.size() * 4)), scratch = heap.alloc(8);
    for (size_t i = 0; i < list.size(); i++) mem.write_u32(array + GuestAddr(4 * i), list[i]);
    libc_quicksort_range(env, array, 0, int64_t(list.size()) - 1, 4, s.compare, scratch, scratch + 4);
    for (size_t i = 0; i < list.size(); i++) list[i] = mem.read_u32(array + GuestAddr(4 * i));
    heap.free(array);
    heap.free(scratch);
  }
  for (size_t i = 0; i < list.size(); i++) mem.write_u32(list[i] + kEntLink, i + 1 < list.size() ? list[i + 1] : 0);
  return list.empty() ? 0 : list[0];
}

void free_entry(Environment& env, FtsStream& s, GuestAddr ent) {
  auto it = s.nodes.find(ent);
  if (it == s.nodes.end()) return;
  for (GuestAddr child : it->second.children) free_entry(env, s, child);
  s.nodes.erase(it);
  env_heap(env).free(ent);
}

// The children of a folder entry, made once: its listing without "." and ".." (unless
// FTS_SEEDOT), each stat'ed, ordered and linked. The first child, or 0.
GuestAddr build_children(Environment& env, FtsStream& s, GuestAddr dir, bool nostat) {
  FtsNode& node = s.nodes.at(dir);
  if (node.children_built) return node.children.empty() ? 0 : node.children[0];
  node.children_built = true;
  const std::string base = node.path, resolved = node.resolved;
  const int level = node.level + 1;
  std::vector<GuestAddr> list;
  for (const DirectoryListingEntry& e : libc_list_folder(env_fs(env), resolved)) {
    if ((e.name == "." || e.name == "..") && !(s.options & kFtsSeedot)) continue;
    const std::string path = (!base.empty() && base.back() == '/' ? base : base + "/") + e.name;
    GuestAddr ent = make_entry(env, s, e.name, path, level, dir);
    stat_entry(env, s, ent, nostat);
    list.push_back(ent);
  }
  link_entries(env, s, list);
  s.nodes.at(dir).children = list;
  return list.empty() ? 0 : list[0];
}

}  // namespace

GuestAddr libc_fts_open_paths(Environment& env, const std::vector<std::string>& paths, uint32_t options,
                              GuestAddr compare) {
  if (options & ~kFtsOptionMask) return libc_set_errno(env, kEinval), 0;
  for (const std::string& p : paths)
    if (p.empty()) return libc_set_errno(env, kEnoent), 0;
  const GuestAddr fts = env_heap(env).alloc(kFtsSize);
  posix_memory(env).fill(fts, 0, kFtsSize);
  posix_memory(env).write_u32(fts + 32, compare);
  posix_memory(env).write_u32(fts + 36, options);
  FtsStream& s = fts_state(env).streams[fts];
  s.options = options;
  s.compare = compare;
  s.root_parent = make_entry(env, s, "", "", -1, 0);
  std::vector<GuestAddr> roots;
  for (const std::string& p : paths) {
    GuestAddr ent = make_entry(env, s, p, p, 0, s.root_parent);
    stat_entry(env, s, ent, false);
    roots.push_back(ent);
  }
  s.first_root = link_entries(env, s, roots);
  FtsNode& top = s.nodes.at(s.root_parent);
  top.children_built = true;
  top.children = roots;
  return fts;
}

namespace {

GuestAddr libc_fts_open(Environment& env, GuestAddr argv, uint32_t options, GuestAddr compare) {
  const GuestMemory& mem = posix_memory(env);
  std::vector<std::string> paths;
  for (GuestAddr at = argv;; at += 4) {
    const GuestAddr p = mem.read_u32(at);
    if (!p) break;
    if (paths.size() >= 4096) return libc_set_errno(env, kEinval), 0;
    paths.push_back(mem.read_cstring(p));
  }
  return libc_fts_open_paths(env, paths, options, compare);
}

}  // namespace

GuestAddr libc_fts_read(Environment& env, GuestAddr fts) {
  FtsStream* s = find_fts(env, fts);
  if (!s) return libc_set_errno(env, kEinval), 0;
  const GuestMemory& mem = posix_memory(env);
  for (GuestAddr ent : s->done) free_entry(env, *s, ent);
  s->done.clear();
  if (s->ended) return libc_set_errno(env, 0), 0;
  GuestAddr cur = s->current;
  auto give = [&](GuestAddr ent) {
    s->current = ent;
    mem.write_u32(fts, ent);
    return ent;
  };
  if (!cur) {
    if (!s->first_root) return 0;
    return give(s->first_root);
  }
  const uint16_t instr = mem.read_u16(cur + kEntInstr);
  mem.write_u16(cur + kEntInstr, kFtsNoinstr);
  uint16_t info = mem.read_u16(cur + kEntInfo);
  if (instr == kFtsAgain) {
    stat_entry(env, *s, cur, false);
    return give(cur);
  }
  if (instr == kFtsFollow && (info == kFtsSl || info == kFtsSlnone)) {
    const uint32_t kept = s->options;
    s->options |= kFtsLogical;
    stat_entry(env, *s, cur, false);
    s->options = kept;
    return give(cur);
  }
  if (info == kFtsD) {
    if (instr == kFtsSkip) {
      mem.write_u16(cur + kEntInfo, kFtsDp);
      return give(cur);
    }
    if (GuestAddr child = build_children(env, *s, cur, s->options & kFtsNostat)) return give(child);
    mem.write_u16(cur + kEntInfo, kFtsDp);
    return give(cur);
  }
  // The next sibling, or back up to the parent, which is now done. The children of the entry
  // left are done too: their blocks go at the next read.
  FtsNode& left = s->nodes.at(cur);
  for (GuestAddr c : left.children) s->done.push_back(c);
  left.children.clear();
  if (GuestAddr next = mem.read_u32(cur + kEntLink)) return give(next);
  const GuestAddr parent = left.parent;
  if (parent == s->root_parent || parent == 0) {
    s->ended = true;
    mem.write_u32(fts, 0);
    libc_set_errno(env, 0);
    return 0;
  }
  mem.write_u16(parent + kEntInfo, kFtsDp);
  return give(parent);
}

namespace {

// fts_children: the children of the entry fts_read gave last (the roots before the first read);
// NULL with errno 0 when it has none or is no folder.
GuestAddr libc_fts_children(Environment& env, GuestAddr fts, uint32_t options) {
  FtsStream* s = find_fts(env, fts);
  if (!s || (options & ~kFtsNameonly)) return libc_set_errno(env, kEinval), 0;
  libc_set_errno(env, 0);
  if (s->ended) return 0;
  if (!s->current) return s->first_root;
  if (posix_memory(env).read_u16(s->current + kEntInfo) != kFtsD) return 0;
  return build_children(env, *s, s->current, s->options & kFtsNostat);
}

int32_t libc_fts_set(Environment& env, GuestAddr, GuestAddr ent, uint32_t instruction) {
  if (instruction != 0 && instruction != kFtsAgain && instruction != kFtsFollow && instruction != kFtsNoinstr &&
      instruction != kFtsSkip)
    return posix_fail(env, kEinval);
  posix_memory(env).write_u16(ent + kEntInstr, uint16_t(instruction));
  return 0;
}

}  // namespace

int32_t libc_fts_close(Environment& env, GuestAddr fts) {
  auto& streams = fts_state(env).streams;
  auto it = streams.find(fts);
  if (it == streams.end()) return posix_fail(env, kEinval);
  GuestHeap& heap = env_heap(env);
  for (const auto& [ent, _] : it->second.nodes) heap.free(ent);
  streams.erase(it);
  heap.free(fts);
  return 0;
}

namespace {

// ftw and nftw, walked with fts as the BSD library does: the app's function gets each path, its
// stat record and its kind (and for nftw the offset of its name and its depth); a non-zero answer
// ends the walk with that value.
constexpr int32_t kFtwF = 0, kFtwD = 1, kFtwDnr = 2, kFtwNs = 3, kFtwSl = 4, kFtwDp = 5, kFtwSln = 6;
constexpr uint32_t kFtwPhys = 0x1, kFtwDepth = 0x4;

int32_t walk(Environment& env, GuestAddr path, GuestAddr fn, int32_t fds, uint32_t flags, bool extended) {
  if (fds < 1) return posix_fail(env, kEinval);
  if (posix_bad_path_pointer(path)) return posix_fail(env, kEfault);
  const uint32_t options =
      kFtsComfollow | 0x4 /* FTS_NOCHDIR */ | (!extended || !(flags & kFtwPhys) ? kFtsLogical : 0x10 /* FTS_PHYSICAL */);
  const GuestAddr fts = libc_fts_open_paths(env, {posix_read_path(env, path)}, options, 0);
  if (!fts) return -1;
  const GuestMemory& mem = posix_memory(env);
  const GuestAddr record = extended ? env_heap(env).alloc(8) : 0;
  int32_t result = 0;
  while (GuestAddr ent = libc_fts_read(env, fts)) {
    int32_t kind;
    switch (mem.read_u16(ent + kEntInfo)) {
      case kFtsD:
        if (extended && (flags & kFtwDepth)) continue;
        kind = kFtwD;
        break;
      case kFtsDp:
        if (!extended || !(flags & kFtwDepth)) continue;
        kind = kFtwDp;
        break;
      case kFtsF:
      case kFtsDefault: kind = kFtwF; break;
      case kFtsNs:
      case kFtsNsok: kind = kFtwNs; break;
      case kFtsSl: kind = kFtwSl; break;
      case kFtsSlnone: kind = kFtwSln; break;
      case kFtsDc:
        libc_set_errno(env, kEloop);
        result = -1;
        break;
      default: kind = kFtwDnr; break;
    }
    if (result) break;
    const GuestAddr text = mem.read_u32(ent + kEntPath), statp = mem.read_u32(ent + kEntStatp);
    uint64_t r;
    if (extended) {
      mem.write_u32(record, uint32_t(mem.read_u16(ent + kEntPathlen) - mem.read_u16(ent + kEntNamelen)));
      mem.write_u32(record + 4, uint32_t(int32_t(int16_t(mem.read_u16(ent + kEntLevel)))));
      r = env_call_guest(env, fn, {text, statp, uint32_t(kind), record});
    } else {
      r = env_call_guest(env, fn, {text, statp, uint32_t(kind)});
    }
    if (int32_t(uint32_t(r)) != 0) {
      result = int32_t(uint32_t(r));
      break;
    }
  }
  const uint32_t saved = libc_errno(env);
  libc_fts_close(env, fts);
  if (record) env_heap(env).free(record);
  libc_set_errno(env, saved);
  return result;
}

int32_t libc_ftw(Environment& env, GuestAddr path, GuestAddr fn, int32_t fds) { return walk(env, path, fn, fds, 0, false); }
int32_t libc_nftw(Environment& env, GuestAddr path, GuestAddr fn, int32_t fds, uint32_t flags) {
  return walk(env, path, fn, fds, flags, true);
}

constexpr HostFunctionEntry kWalkTable[] = {
    {"_fts_open", host_fn<&libc_fts_open>},
    {"_fts_read", host_fn<&libc_fts_read>},
    {"_fts_children", host_fn<&libc_fts_children>},
    {"_fts_set", host_fn<&libc_fts_set>, HostCallKind::leaf},
    {"_fts_close", host_fn<&libc_fts_close>},
    {"_ftw", host_fn<&libc_ftw>},
    {"_nftw", host_fn<&libc_nftw>},
};

}  // namespace

std::span<const HostFunctionEntry> libc_walk_functions() { return kWalkTable; }

}  // namespace vh
