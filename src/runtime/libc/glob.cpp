/*
 * Expands shell-style patterns and words against the guest file system and returns the results as
 * string lists in guest memory. The glob entry cuts its pattern at slashes and walks the
 * components recursively; the wordexp entry first splits its input into fields, then sends those
 * with an unquoted wildcard through the same walk. Names are gathered in host memory, then copied
 * to the guest heap as a null-terminated pointer array that may begin with reserved slots. The
 * array and its strings belong to the app's result structure until the matching free entry
 * releases them. An append call must get the structure an earlier call filled, because its count
 * and list are read back.
 */
#include "runtime/libc/glob.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/abi/adapter.h"
#include "runtime/alloc/heap.h"
#include "runtime/core/env.h"
#include "runtime/core/fs.h"
#include "runtime/libc/dirent.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/posix_state.h"
#include "runtime/libc/stdlib.h"
#include "runtime/libc/string.h"

namespace vh {

namespace {

// The guest's flags and results.
constexpr uint32_t kAppend = 0x0001, kDooffs = 0x0002, kMark = 0x0008, kNocheck = 0x0010, kNosort = 0x0020,
                   kMagchar = 0x0100, kNomagic = 0x0200, kNoescape = 0x2000;
constexpr int32_t kNomatch = -3;
constexpr uint32_t kFnmNoescape = 0x01, kFnmPeriod = 0x04;
// glob_t: gl_pathc, gl_matchc, gl_offs, gl_flags, gl_pathv, then the function pointers.
constexpr GuestAddr kPathc = 0, kMatchc = 4, kOffs = 8, kFlags = 12, kPathv = 16;
// The most names one call gathers: the path list is host memory until it is copied out.
constexpr size_t kMaxMatches = 1u << 16;

// An escaped character is stepped over, so `a\*` has no magic while `a*` has. An opening bracket
// counts even without a closing one.
bool magic(std::string_view component, bool noescape) {
  for (size_t i = 0; i < component.size(); i++) {
    char c = component[i];
    if (c == '\\' && !noescape) i++;
    else if (c == '*' || c == '?' || c == '[') return true;
  }
  return false;
}

// A component without magic, its escapes removed.
std::string unescaped(std::string_view component, bool noescape) {
  std::string out;
  for (size_t i = 0; i < component.size(); i++) {
    // A backslash that ends the component has nothing to escape and stays as a character.
    if (component[i] == '\\' && !noescape && i + 1 < component.size()) i++;
    out += component[i];
  }
  return out;
}

// The guest paths matching the pattern's components from `index` on, below `prefix` (the text
// of the path so far, as the pattern wrote it).
void expand(const GuestFileSystem& fs, const std::vector<std::string>& parts, size_t index, const std::string& prefix,
            uint32_t flags, std::vector<std::string>& out) {
  // Tested on entry because the loop below does not look at the count after a recursive call; once
  // the list is full, each further call returns at once.
  if (out.size() >= kMaxMatches) return;
  bool noescape = flags & kNoescape;
  // Reached when the last component is plain, or when there are no components, as for "/". Plain
  // components are joined without a look at the disk, so the finished path must be probed here.
  if (index == parts.size()) {
    std::string probe = prefix.empty() ? "." : prefix;
    std::error_code ec;
    auto mapped = fs_host_path(fs, probe);
    if (fs_is_dir(fs, probe) || (mapped && std::filesystem::exists(mapped->host, ec))) out.push_back(prefix);
    return;
  }
  const std::string& part = parts[index];
  // Avoids a doubled slash: "/" and "usr" give "/usr", "a" and "b" give "a/b", and an empty prefix
  // keeps the path relative.
  std::string joint = prefix.empty() || prefix.back() == '/' ? prefix : prefix + "/";
  if (!magic(part, noescape)) {
    expand(fs, parts, index + 1, joint + unescaped(part, noescape), flags, out);
    return;
  }
  std::string folder = prefix.empty() ? "." : prefix;
  // A plain component before this one may name nothing or a file; that branch simply has no
  // matches.
  if (!fs_is_dir(fs, folder)) return;
  // A leading period must be matched by a period in the pattern, so `*` passes over hidden names.
  // The escape rule has to agree with the one magic() used on the same component.
  uint32_t fnm = kFnmPeriod | (noescape ? kFnmNoescape : 0);
  for (const DirectoryListingEntry& e : libc_list_folder(fs, folder)) {
    if (e.name == "." || e.name == "..") continue;
    if (!libc_fnmatch_match(part, e.name, fnm, true)) continue;
    // The name came from the listing, so a match on the last component needs no probe. Before the
    // last one, only folders can hold the rest of the path.
    if (index + 1 == parts.size()) {
      out.push_back(joint + e.name);
      if (out.size() >= kMaxMatches) return;
    } else if (fs_is_dir(fs, joint + e.name)) {
      expand(fs, parts, index + 1, joint + e.name, flags, out);
    }
  }
}

// The block has one byte more than the text for the terminator. The free entries release each of
// these strings.
GuestAddr copy_string(Environment& env, const std::string& s) {
  GuestAddr a = env_heap(env).alloc(GuestSize(s.size() + 1));
  env_memory(env).write_cstr(a, s);
  return a;
}

int32_t libc_glob(Environment& env, GuestAddr pattern_addr, uint32_t flags, GuestAddr, GuestAddr pglob) {
  const GuestMemory& mem = env_memory(env);
  std::string pattern(mem.cstr_bytes(pattern_addr));
  bool noescape = flags & kNoescape;
  std::vector<std::string> parts;
  // Empty components are dropped: "/usr//lib" gives "usr" and "lib", and the leading slash
  // survives as the starting prefix. With no slash left, start becomes size + 1, which ends the
  // loop.
  for (size_t start = 0; start <= pattern.size();) {
    size_t slash = pattern.find('/', start);
    if (slash == std::string::npos) slash = pattern.size();
    if (slash > start) parts.push_back(pattern.substr(start, slash - start));
    start = slash + 1;
  }
  bool any_magic = std::any_of(parts.begin(), parts.end(), [&](const std::string& p) { return magic(p, noescape); });
  std::vector<std::string> found;
  expand(env_fs(env), parts, 0, pattern.starts_with('/') ? "/" : "", flags, found);
  // Only this call's names are sorted; those from earlier append calls keep their places.
  if (!(flags & kNosort)) std::sort(found.begin(), found.end());
  // Marking comes after the sort so the added slash can't change the order: "a" sorts before
  // "a.b", but "a/" would sort after it.
  if (flags & kMark)
    for (std::string& p : found)
      if (!p.ends_with('/') && fs_is_dir(env_fs(env), p)) p += '/';
  int32_t result = 0;
  if (found.empty()) {
    // The pattern goes back as the app wrote it, escapes included.
    if ((flags & kNocheck) || ((flags & kNomagic) && !any_magic)) found.push_back(pattern);
    else result = kNomatch;
  }

  mem.check_write(pglob, 20);
  uint32_t offs = (flags & kDooffs) ? mem.read_u32(pglob + kOffs) : 0;
  uint32_t old_count = (flags & kAppend) ? mem.read_u32(pglob + kPathc) : 0;
  GuestAddr old_list = (flags & kAppend) ? mem.read_u32(pglob + kPathv) : 0;
  // A fresh call reads no old count or list. Clearing them now means a globfree after a call
  // without matches finds a null list and does nothing.
  if (!(flags & kAppend)) {
    mem.write_u32(pglob + kPathc, 0);
    mem.write_u32(pglob + kPathv, 0);
  }
  // globfree reads the flags from here to learn whether the list has reserved slots.
  mem.write_u32(pglob + kFlags, flags | (any_magic ? kMagchar : 0));
  mem.write_u32(pglob + kMatchc, uint32_t(found.size()));
  if (result != 0) return result;
  // Reserved slots, old names, new names and the final null: 2 + 3 + 4 + 1 = 10 words, 40 bytes.
  // The sum is 64-bit so it can't wrap, and the limit below keeps four times the total within 32
  // bits.
  uint64_t total = uint64_t(offs) + old_count + found.size() + 1;
  if (total > 0x3FFFFFFF) return -1;  // GLOB_NOSPACE
  GuestAddr list = libc_realloc_block(env, old_list, GuestSize(4 * total));
  // An appended list already has its reserved slots from the first call.
  if (!old_list)
    for (uint32_t i = 0; i < offs; i++) mem.write_u32(list + 4 * i, 0);
  // The first new name replaces the old terminating null: with 2 reserved slots and 3 old names it
  // goes to slot 5.
  for (size_t i = 0; i < found.size(); i++) mem.write_u32(list + 4 * GuestAddr(offs + old_count + i), copy_string(env, found[i]));
  mem.write_u32(list + 4 * GuestAddr(total - 1), 0);
  mem.write_u32(pglob + kPathv, list);
  mem.write_u32(pglob + kPathc, uint32_t(old_count + found.size()));
  return 0;
}

void libc_globfree(Environment& env, GuestAddr pglob) {
  const GuestMemory& mem = env_memory(env);
  GuestAddr list = mem.read_u32(pglob + kPathv);
  if (list == 0) return;
  uint32_t offs = (mem.read_u32(pglob + kFlags) & kDooffs) ? mem.read_u32(pglob + kOffs) : 0;
  uint32_t count = mem.read_u32(pglob + kPathc);
  // The reserved slots are the app's own, so freeing starts behind them.
  for (uint32_t i = 0; i < count; i++) libc_free_checked(env, mem.read_u32(list + 4 * (offs + i)), "globfree");
  libc_free_checked(env, list, "globfree");
  mem.write_u32(pglob + kPathv, 0);
  mem.write_u32(pglob + kPathc, 0);
}

// ---- wordexp: the shell's word expansions without a shell ----
//
// Tilde, parameters ($name, ${name}), field splitting at blanks and pathname expansion (through
// glob's walk, so in the sandbox only), with quotes and backslashes as the shell reads them.
// Command substitution is never run: $(...) and `...` give WRDE_CMDSUB whatever the flags, as
// with WRDE_NOCMD; arithmetic $((...)) too.
constexpr uint32_t kWrdeAppend = 0x01, kWrdeDooffs = 0x02, kWrdeReuse = 0x08, kWrdeUndef = 0x20;
constexpr int32_t kWrdeBadchar = 1, kWrdeBadval = 2, kWrdeCmdsub = 3, kWrdeSyntax = 6;
// wordexp_t: we_wordc, we_wordv, we_offs.
constexpr GuestAddr kWordc = 0, kWordv = 4, kWordOffs = 8;

// For `a"*"b*` the text is `a*b*` and the pattern `a\*b*`: only the last star is a wildcard.
struct Field {
  std::string text;     // the word's characters
  std::string pattern;  // the same with the quoted characters escaped, for pathname expansion
  bool has_magic = false;
  bool started = false;  // a field exists (also when empty: "" is a word)
};

// Returns 0 or a WRDE code. Quotes don't end a field, so `a"b c"d` is the single word "ab cd".
int32_t split_words(Environment& env, std::string_view in, uint32_t flags, std::vector<Field>& out) {
  Field cur;
  auto finish = [&] {
    // Runs of blanks, and blanks at either end, make no empty words.
    if (cur.started) out.push_back(std::move(cur));
    cur = Field{};
  };
  auto add = [&](char c, bool quoted) {
    cur.started = true;
    cur.text += c;
    // A quoted backslash is escaped too, since the walk reads the pattern with escapes on.
    if (quoted && (c == '*' || c == '?' || c == '[' || c == '\\')) cur.pattern += '\\';
    if (!quoted && (c == '*' || c == '?' || c == '[')) cur.has_magic = true;
    cur.pattern += c;
  };
  // A parameter's value: unquoted it splits into fields at blanks.
  auto parameter = [&](size_t& i, bool quoted) -> int32_t {
    std::string name;
    if (i + 1 < in.size() && in[i + 1] == '{') {
      size_t close = in.find('}', i + 2);
      if (close == std::string_view::npos) return kWrdeSyntax;
      name = std::string(in.substr(i + 2, close - i - 2));
      i = close;
    } else {
      size_t k = i + 1;
      while (k < in.size() && (std::isalnum(uint8_t(in[k])) || in[k] == '_')) k++;
      // A "$" without a name after it is an ordinary character.
      if (k == i + 1) {
        add('$', quoted);
        return 0;
      }
      name = std::string(in.substr(i + 1, k - i - 1));
      // Leaves i on the last character used, as the main loop steps on by one: for `$HOME/x`, k
      // stops at 5 and i becomes 4.
      i = k - 1;
    }
    GuestAddr v = libc_environment_value(env, name);
    // An unset parameter is an error only with WRDE_UNDEF; otherwise its value is empty.
    if (v == 0 && (flags & kWrdeUndef)) return kWrdeBadval;
    std::string value = v ? std::string(env_memory(env).cstr_bytes(v)) : std::string();
    for (char c : value) {
      if (!quoted && (c == ' ' || c == '\t' || c == '\n')) finish();
      else add(c, true);
    }
    // `"$X"` with an empty value is still an empty word, while a bare `$X` adds none.
    if (quoted) cur.started = true;
    return 0;
  };
  bool in_double = false;
  for (size_t i = 0; i < in.size(); i++) {
    char c = in[i];
    // Tested ahead of the quote handling because substitution also works inside double quotes.
    // Single-quoted and backslashed text never gets here: its branch has already consumed it.
    if (c == '`' || (c == '$' && i + 1 < in.size() && in[i + 1] == '(')) return kWrdeCmdsub;
    // Blanks and operators are plain text in here, and a backslash stays unless one of the listed
    // characters follows, so `"a\b"` keeps it.
    if (in_double) {
      if (c == '"') in_double = false;
      else if (c == '\\' && i + 1 < in.size() && std::string_view("$`\"\\\n").find(in[i + 1]) != std::string_view::npos)
        add(in[++i], true);
      else if (c == '$') {
        if (int32_t r = parameter(i, true)) return r;
      } else add(c, true);
      continue;
    }
    switch (c) {
      case ' ': case '\t': case '\n': finish(); break;
      // Only unquoted ones arrive here; the braces of `${name}` were consumed with the parameter.
      case '|': case '&': case ';': case '<': case '>': case '(': case ')': case '{': case '}': return kWrdeBadchar;
      case '\'': {
        size_t close = in.find('\'', i + 1);
        if (close == std::string_view::npos) return kWrdeSyntax;
        // Set before the loop so that '' counts as an empty word.
        cur.started = true;
        for (size_t k = i + 1; k < close; k++) add(in[k], true);
        i = close;
        break;
      }
      case '"': in_double = true, cur.started = true; break;
      case '\\':
        if (i + 1 >= in.size()) return kWrdeSyntax;
        add(in[++i], true);
        break;
      case '$':
        if (int32_t r = parameter(i, false)) return r;
        break;
      case '~':
        if (!cur.started) {  // ~ and ~/ at a word's start: the home folder
          size_t k = i + 1;
          // A tilde followed by other text, such as `~name`, stays as written.
          if (k < in.size() && in[k] != '/' && in[k] != ' ' && in[k] != '\t') {
            add(c, false);
            break;
          }
          GuestAddr home = libc_environment_value(env, "HOME");
          // Added as quoted, so a blank or a star in the folder's name neither splits the word nor
          // acts as a wildcard.
          for (char h : std::string(home ? env_memory(env).cstr_bytes(home) : "")) add(h, true);
          cur.started = true;
          break;
        }
        add(c, false);
        break;
      default: add(c, false);
    }
  }
  if (in_double) return kWrdeSyntax;
  // The last word has no blank behind it to finish it.
  finish();
  return 0;
}

void libc_wordfree(Environment& env, GuestAddr we);

// Splitting and expansion finish in host memory before the result structure is touched, so an
// error from either leaves it as it was.
int32_t libc_wordexp(Environment& env, GuestAddr words, GuestAddr we, uint32_t flags) {
  const GuestMemory& mem = env_memory(env);
  std::string input(mem.cstr_bytes(words));
  std::vector<Field> fields;
  if (int32_t r = split_words(env, input, flags, fields)) return r;
  std::vector<std::string> out;
  for (Field& f : fields) {
    std::vector<std::string> found;
    if (f.has_magic) {
      std::vector<std::string> parts;
      for (size_t start = 0; start <= f.pattern.size();) {
        size_t slash = f.pattern.find('/', start);
        if (slash == std::string::npos) slash = f.pattern.size();
        if (slash > start) parts.push_back(f.pattern.substr(start, slash - start));
        start = slash + 1;
      }
      // Flags of 0 keep escapes on, which the backslashes in the field's pattern need.
      expand(env_fs(env), parts, 0, f.pattern.starts_with('/') ? "/" : "", 0, found);
      std::sort(found.begin(), found.end());
    }
    // A word without matches stands for itself with its quotes removed.
    if (found.empty()) out.push_back(f.text);
    else out.insert(out.end(), found.begin(), found.end());
    if (out.size() > kMaxMatches) return 4;  // WRDE_NOSPACE
  }
  mem.check_write(we, 12);
  // Has to run before the new list is stored, while the structure still points at the old one.
  // With append the old list is kept and extended instead.
  if ((flags & kWrdeReuse) && !(flags & kWrdeAppend)) libc_wordfree(env, we);
  uint32_t offs = (flags & kWrdeDooffs) ? mem.read_u32(we + kWordOffs) : 0;
  uint32_t old_count = (flags & kWrdeAppend) ? mem.read_u32(we + kWordc) : 0;
  GuestAddr old_list = (flags & kWrdeAppend) ? mem.read_u32(we + kWordv) : 0;
  uint64_t total = uint64_t(offs) + old_count + out.size() + 1;
  GuestAddr list = libc_realloc_block(env, old_list, GuestSize(4 * total));
  if (!old_list)
    for (uint32_t i = 0; i < offs; i++) mem.write_u32(list + 4 * i, 0);
  for (size_t i = 0; i < out.size(); i++) mem.write_u32(list + 4 * GuestAddr(offs + old_count + i), copy_string(env, out[i]));
  mem.write_u32(list + 4 * GuestAddr(total - 1), 0);
  mem.write_u32(we + kWordv, list);
  mem.write_u32(we + kWordc, uint32_t(old_count + out.size()));
  // The structure has no flags word, so wordfree takes we_offs as it stands; a stale value would
  // make it start at the wrong slot. On append the value is left for the list it already
  // describes.
  if (!(flags & kWrdeDooffs) && !(flags & kWrdeAppend)) mem.write_u32(we + kWordOffs, 0);
  return 0;
}

void libc_wordfree(Environment& env, GuestAddr we) {
  const GuestMemory& mem = env_memory(env);
  if (we == 0) return;
  GuestAddr list = mem.read_u32(we + kWordv);
  if (list == 0) return;
  uint32_t offs = mem.read_u32(we + kWordOffs), count = mem.read_u32(we + kWordc);
  for (uint32_t i = 0; i < count; i++) libc_free_checked(env, mem.read_u32(list + 4 * (offs + i)), "wordfree");
  libc_free_checked(env, list, "wordfree");
  // With the list cleared, a second wordfree returns early.
  mem.write_u32(we + kWordv, 0);
  mem.write_u32(we + kWordc, 0);
}

constexpr HostFunctionEntry kGlob[] = {
    {"_glob", host_fn<&libc_glob>},
    {"_globfree", host_fn<&libc_globfree>},
    {"_wordexp", host_fn<&libc_wordexp>},
    {"_wordfree", host_fn<&libc_wordfree>},
};

}  // namespace

std::span<const HostFunctionEntry> libc_glob_functions() { return kGlob; }

}  // namespace vh
