/*
 * Serves the guest's POSIX regex calls with the host's regex library, translating flags, offsets
 * and result codes between the two. The guest's regex_t holds only a marker and the group count,
 * while the compiled form stays on the host in a per-environment table keyed by the regex_t's
 * guest address. Compiling fills the table, matching looks the address up, and freeing removes the
 * entry. A regex_t copied to another address therefore does not match there, unless a pattern was
 * compiled at that address too.
 */
#include "runtime/libc/regex.h"

#include <regex.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/libc/libc_env.h"

namespace vh {

namespace {

// The guest's flags and codes (they differ from the host's).
constexpr uint32_t kGuestExtended = 0001, kGuestIcase = 0002, kGuestNosub = 0004, kGuestNewline = 0010,
                   kGuestNospec = 0020, kGuestPend = 0040;
constexpr uint32_t kGuestNotbol = 00001, kGuestNoteol = 00002, kGuestStartend = 00004;
constexpr int32_t kGuestNomatch = 1, kGuestBadpat = 2, kGuestEspace = 12, kGuestInvarg = 16;
constexpr uint32_t kGuestItoa = 0400;
// Written by a successful regcomp, required by regexec and zeroed by regfree.
constexpr uint32_t kRegexMagic = 62053;
// The guest's regex_t: re_magic, re_nsub, re_endp, re_g (four words); regmatch_t: two 64-bit
// offsets.
constexpr GuestSize kRegmatchBytes = 16;

// Copying is deleted because regex_t owns host memory, and two copies would both pass it to
// regfree.
struct HostRegex {
  regex_t compiled{};
  bool valid = false;  // regcomp succeeded: regfree owes it
  bool nosub = false;
  HostRegex() = default;
  HostRegex(const HostRegex&) = delete;
  HostRegex& operator=(const HostRegex&) = delete;
  ~HostRegex() {
    if (valid) regfree(&compiled);
  }
};
struct RegexState {
  std::map<GuestAddr, std::unique_ptr<HostRegex>> compiled;
};
RegexState& regex_state(Environment& env) { return env_state<RegexState>(env); }

// Both REG_EPAREN and REG_ERPAREN become 8, since the guest has one code for unbalanced
// parentheses. A host code without a case is reported as a bad pattern.
int32_t guest_code(int host) {
  switch (host) {
    case 0: return 0;
    case REG_NOMATCH: return kGuestNomatch;
    case REG_BADPAT: return kGuestBadpat;
    case REG_ECOLLATE: return 3;
    case REG_ECTYPE: return 4;
    case REG_EESCAPE: return 5;
    case REG_ESUBREG: return 6;
    case REG_EBRACK: return 7;
    case REG_EPAREN: return 8;
    case REG_EBRACE: return 9;
    case REG_BADBR: return 10;
    case REG_ERANGE: return 11;
    case REG_ESPACE: return kGuestEspace;
    case REG_BADRPT: return 13;
    case REG_ERPAREN: return 8;
    default: return kGuestBadpat;
  }
}

// A pattern with REG_NOSPEC matches its bytes literally: each special character is escaped.
std::string literal_pattern(std::string_view text, bool extended) {
  // The basic set leaves out ( ) { } because a backslash turns those into operators in basic
  // syntax. For example, a.b* becomes a\.b\* while f(x) stays as it is.
  std::string_view special = extended ? "\\^$.[]|()?*+{}" : "\\^$.[]*";
  std::string out;
  for (char c : text) {
    if (special.find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

int32_t libc_regcomp(Environment& env, GuestAddr preg, GuestAddr pattern, uint32_t cflags) {
  const GuestMemory& mem = env_memory(env);
  if ((cflags & kGuestExtended) && (cflags & kGuestNospec)) return kGuestInvarg;
  std::string text;
  if (cflags & kGuestPend) {
    // The word at offset 8 is re_endp, the exclusive end of the pattern: a pattern at 0x1000 with
    // end 0x1005 has 5 bytes, and equal addresses give an empty pattern.
    GuestAddr end = mem.read_u32(preg + 8);
    if (end < pattern) return kGuestInvarg;
    auto bytes = mem.bytes(pattern, end - pattern);
    text.assign(bytes.begin(), bytes.end());
    if (text.find('\0') != std::string::npos) return kGuestBadpat;  // the host's matcher stops at a NUL
  } else {
    text = std::string(mem.cstr_bytes(pattern));
  }
  // The basic form is enough here, as extended together with literal was rejected above.
  if (cflags & kGuestNospec) text = literal_pattern(text, false);
  int host_flags = ((cflags & kGuestExtended) ? REG_EXTENDED : 0) | ((cflags & kGuestIcase) ? REG_ICASE : 0) |
                   ((cflags & kGuestNewline) ? REG_NEWLINE : 0) | ((cflags & kGuestNosub) ? REG_NOSUB : 0);
  mem.check_write(preg, 16);
  auto r = std::make_unique<HostRegex>();
  int rc = regcomp(&r->compiled, text.c_str(), host_flags);
  RegexState& st = regex_state(env);
  // This comes before the result check, so a failed compile also leaves no entry at this address.
  st.compiled.erase(preg);  // compiled again without regfree: the old form goes
  if (rc != 0) return guest_code(rc);
  // Set only after success; on the failure return above, the destructor must not call regfree.
  r->valid = true;
  r->nosub = (cflags & kGuestNosub) != 0;
  mem.write_u32(preg, kRegexMagic);
  mem.write_u32(preg + 4, uint32_t(r->compiled.re_nsub));
  mem.write_u32(preg + 12, 0);
  st.compiled[preg] = std::move(r);
  return 0;
}

int32_t libc_regexec(Environment& env, GuestAddr preg, GuestAddr string, uint32_t nmatch, GuestAddr pmatch,
                     uint32_t eflags) {
  RegexState& st = regex_state(env);
  auto it = st.compiled.find(preg);
  const GuestMemory& mem = env_memory(env);
  // The marker is checked as well as the table, so an address whose memory the guest has since
  // reused for something else is refused.
  if (it == st.compiled.end() || mem.read_u32(preg) != kRegexMagic) return kGuestBadpat;
  HostRegex& r = *it->second;
  bool wants = !r.nosub && nmatch > 0 && pmatch != 0;
  // The subject: the C string, or with REG_STARTEND the bytes up to pmatch[0].rm_eo (the match
  // starts at rm_so), which may hold NULs.
  std::string subject;
  regmatch_t bounds{0, 0};
  if (eflags & kGuestStartend) {
    // The bounds are read from pmatch even when nmatch is 0 or the pattern was compiled without
    // subexpression reporting.
    int64_t so = int64_t(mem.read_u64(pmatch)), eo = int64_t(mem.read_u64(pmatch + 8));
    if (so < 0 || eo < so || eo > 0x7FFFFFFF) return kGuestInvarg;
    // The copy starts at the string's first byte, not at rm_so, so reported offsets stay relative
    // to the string: bounds 2 and 5 copy 5 bytes and start matching at offset 2.
    auto bytes = mem.bytes(string, GuestSize(eo));
    subject.assign(bytes.begin(), bytes.end());
    bounds = {regoff_t(so), regoff_t(eo)};
  } else {
    subject = std::string(mem.cstr_bytes(string));
  }
  // The product is taken in 64 bits, because 0x10000000 entries of 16 bytes would wrap to 0 in 32.
  if (wants) mem.check_write(pmatch, uint64_t(nmatch) * kRegmatchBytes);
  // Host slots for the groups the pattern has; further guest slots are set to -1.
  size_t slots = wants ? std::min<size_t>(nmatch, r.compiled.re_nsub + 1) : 1;
  std::vector<regmatch_t> found(slots, regmatch_t{-1, -1});
  if (eflags & kGuestStartend) found[0] = bounds;
  int host_eflags = ((eflags & kGuestNotbol) ? REG_NOTBOL : 0) | ((eflags & kGuestNoteol) ? REG_NOTEOL : 0) |
                    ((eflags & kGuestStartend) ? REG_STARTEND : 0);
  int rc = regexec(&r.compiled, subject.c_str(), wants || (eflags & kGuestStartend) ? slots : 0, found.data(),
                   host_eflags);
  // Without a match the guest's array is left as it was.
  if (rc != 0) return guest_code(rc);
  if (wants) {
    for (uint32_t i = 0; i < nmatch; i++) {
      int64_t so = i < slots ? int64_t(found[i].rm_so) : -1, eo = i < slots ? int64_t(found[i].rm_eo) : -1;
      mem.write_u64(pmatch + kRegmatchBytes * i, uint64_t(so));
      mem.write_u64(pmatch + kRegmatchBytes * i + 8, uint64_t(eo));
    }
  }
  return 0;
}

void libc_regfree(Environment& env, GuestAddr preg) {
  // Erasing an unknown or already freed address returns 0, so nothing is written to guest memory
  // then.
  if (regex_state(env).compiled.erase(preg)) env_memory(env).write_u32(preg, 0);
}

// regerror: the code's text (with REG_ITOA its name), as much as fits with a NUL; the length
// the whole text needs with its NUL.
uint32_t libc_regerror(Environment& env, int32_t code, GuestAddr, GuestAddr buffer, uint32_t size) {
  // Indexed by the guest's code, so the order of the entries must follow the numbers that
  // guest_code returns.
  static constexpr std::pair<std::string_view, std::string_view> kTexts[] = {
      {"REG_0x0", "no error"},  // not a code regcomp returns; 0 has no entry of its own
      {"REG_NOMATCH", "regexec() failed to match"},
      {"REG_BADPAT", "invalid regular expression"},
      {"REG_ECOLLATE", "invalid collating element"},
      {"REG_ECTYPE", "invalid character class"},
      {"REG_EESCAPE", "trailing backslash (\\)"},
      {"REG_ESUBREG", "invalid backreference number"},
      {"REG_EBRACK", "brackets ([ ]) not balanced"},
      {"REG_EPAREN", "parentheses not balanced"},
      {"REG_EBRACE", "braces not balanced"},
      {"REG_BADBR", "invalid repetition count(s)"},
      {"REG_ERANGE", "invalid character range"},
      {"REG_ESPACE", "out of memory"},
      {"REG_BADRPT", "repetition-operator operand invalid"},
      {"REG_EMPTY", "empty (sub)expression"},
      {"REG_ASSERT", "\"can't happen\" -- you found a bug"},
      {"REG_INVARG", "invalid argument to regex routine"},
  };
  // Removes the name-request bit: 0401 gives base 1, and REG_NOMATCH is returned as text.
  int32_t base = int32_t(uint32_t(code) & ~kGuestItoa);
  std::string text;
  if (base >= 1 && base < int32_t(std::size(kTexts))) {
    text = std::string((uint32_t(code) & kGuestItoa) ? kTexts[base].first : kTexts[base].second);
  } else if (uint32_t(code) & kGuestItoa) {
    char name[24];
    std::snprintf(name, sizeof name, "REG_0x%x", unsigned(base));
    text = name;
  } else {
    text = "*** unknown regexp error code ***";
  }
  if (size > 0) {
    // With size 8, "out of memory" is cut to its first 7 characters plus the NUL, while the result
    // is still 14. With size 0 the buffer is not touched.
    std::string cut = text.substr(0, size - 1);
    env_memory(env).write_cstr(buffer, cut);
  }
  return uint32_t(text.size() + 1);
}

constexpr HostFunctionEntry kRegex[] = {
    {"_regcomp", host_fn<&libc_regcomp>},
    {"_regexec", host_fn<&libc_regexec>},
    {"_regerror", host_fn<&libc_regerror>},
    {"_regfree", host_fn<&libc_regfree>},
};

}  // namespace

std::span<const HostFunctionEntry> libc_regex_functions() { return kRegex; }

}  // namespace vh
