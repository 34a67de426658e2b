#include "runtime/libc/getopt.h"

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/abi/adapter.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/env.h"
#include "runtime/libc/err.h"
#include "runtime/libc/format.h"
#include "runtime/libc/stdio.h"
#include "runtime/libc/libc_env.h"

namespace vh {

namespace {

// The variables are five words of the static data region, made together on first use:
// optarg, opterr (1), optind (1), optopt, optreset.
enum GetoptVar : uint32_t { kOptarg = 0, kOpterr = 4, kOptind = 8, kOptopt = 12, kOptreset = 16 };

struct GetoptState {
  GuestAddr vars = 0;
  GuestAddr place = 0;  // the next option letter inside the current argument; 0: none
  // The non-options getopt_long has stepped over and will move behind the options.
  int32_t nonopt_start = -1, nonopt_end = -1;
};

GetoptState& state(Environment& env) {
  GetoptState& st = env_state<GetoptState>(env);
  if (!st.vars) {
    st.vars = mem_static_alloc(env, 20);
    env_memory(env).write_u32(st.vars + kOpterr, 1);
    env_memory(env).write_u32(st.vars + kOptind, 1);
  }
  return st;
}

// The app's view of the variables and its argument strings.
struct Args {
  Environment& env;
  GetoptState& st;
  int32_t argc;
  GuestAddr argv;
  std::string options;  // without the leading '+' or '-'
  bool permute = false, all_args = false, print_errors = true;
  char badarg = '?';

  const GuestMemory& mem() const { return env_memory(env); }
  int32_t get(GetoptVar v) const { return int32_t(mem().read_u32(st.vars + v)); }
  void set(GetoptVar v, uint32_t value) const { mem().write_u32(st.vars + v, value); }
  GuestAddr arg(int32_t i) const { return mem().read_u32(argv + 4 * GuestAddr(i)); }
  char at(GuestAddr p) const { return p ? char(mem().read_u8(p)) : 0; }
  std::string_view text(GuestAddr p) const { return mem().cstr_bytes(p); }
  // getopt_long warns through the err family's stream; getopt writes to standard error.
  void error(const std::string& text) const {
    if (print_errors) libc_warn_text(env, text);
  }
  void plain_error(const std::string& text) const {
    if (print_errors) libc_write_host_stderr(libc_program_name(env) + ": " + text + "\n");
  }
};

Args make_args(Environment& env, int32_t argc, GuestAddr argv, GuestAddr optstring, bool long_form) {
  Args a{env, state(env), argc, argv, std::string(env_memory(env).cstr_bytes(optstring))};
  if (long_form) {
    // A leading '+' keeps the order (as POSIX asks); '-' hands non-options back as option 1.
    a.permute = true;
    if (!a.options.empty() && (a.options[0] == '+' || a.options[0] == '-')) {
      a.permute = false;
      a.all_args = a.options[0] == '-';
      a.options.erase(0, 1);
    }
  }
  a.print_errors = a.get(kOpterr) != 0 && (a.options.empty() || a.options[0] != ':');
  a.badarg = !a.options.empty() && a.options[0] == ':' ? ':' : '?';
  return a;
}

// A message naming an option letter.
std::string letter_text(std::string_view text, char c) {
  std::string out(text);
  out.push_back(c);
  return out;
}

// The option letter's place in the options, or npos for an unknown letter (':' is never one).
size_t letter(const Args& a, char c) { return c == ':' ? std::string::npos : a.options.find(c); }

// getopt: the POSIX scan, which stops at the first non-option.
int32_t libc_getopt(Environment& env, int32_t argc, GuestAddr argv, GuestAddr optstring) {
  Args a = make_args(env, argc, argv, optstring, false);
  GetoptState& st = a.st;
  if (a.get(kOptreset) || a.at(st.place) == 0) {
    a.set(kOptreset, 0);
    int32_t ind = a.get(kOptind);
    if (ind >= argc || ind < 0 || a.arg(ind) == 0 || a.at(a.arg(ind)) != '-') {
      st.place = 0;
      return -1;
    }
    st.place = a.arg(ind) + 1;
    char c = a.at(st.place);
    if (c == '-' && a.at(st.place + 1) == 0) {  // "--" ends the options
      a.set(kOptind, uint32_t(ind + 1));
      st.place = 0;
      return -1;
    }
    if (c == 0) {  // a lone "-" is an option only where the options name it
      st.place = 0;
      if (a.options.find('-') == std::string::npos) return -1;
      a.set(kOptopt, '-');
      a.set(kOptind, uint32_t(ind + 1));
      return '-';
    }
  }
  char c = a.at(st.place++);
  a.set(kOptopt, uint8_t(c));
  size_t k = letter(a, c);
  if (k == std::string::npos) {
    if (a.at(st.place) == 0) a.set(kOptind, uint32_t(a.get(kOptind) + 1)), st.place = 0;
    a.plain_error(letter_text("illegal option -- ", c));
    return '?';
  }
  if (k + 1 >= a.options.size() || a.options[k + 1] != ':') {
    a.set(kOptarg, 0);
    if (a.at(st.place) == 0) a.set(kOptind, uint32_t(a.get(kOptind) + 1)), st.place = 0;
    return uint8_t(c);
  }
  // The argument is the rest of this word or the whole next one ("::": only the rest).
  int32_t ind = a.get(kOptind);
  if (a.at(st.place) != 0) {
    a.set(kOptarg, st.place);
  } else if (k + 2 < a.options.size() && a.options[k + 2] == ':') {
    a.set(kOptarg, 0);
  } else if (argc > ind + 1) {
    ind++;
    a.set(kOptarg, a.arg(ind));
  } else {
    st.place = 0;
    a.set(kOptind, uint32_t(ind + 1));
    if (a.badarg == ':') return ':';
    a.plain_error(letter_text("option requires an argument -- ", c));
    return '?';
  }
  st.place = 0;
  a.set(kOptind, uint32_t(ind + 1));
  return uint8_t(c);
}

// Moves the non-options [start, end) behind the options [end, opt_end) of the app's vector.
void permute(const Args& a, int32_t start, int32_t end, int32_t opt_end) {
  std::vector<GuestAddr> words;
  for (int32_t i = start; i < opt_end; i++) words.push_back(a.arg(i));
  std::rotate(words.begin(), words.begin() + (end - start), words.end());
  for (int32_t i = start; i < opt_end; i++) a.mem().write_u32(a.argv + 4 * GuestAddr(i), words[size_t(i - start)]);
}

// The guest's struct option: name, has_arg (0 none, 1 required, 2 optional), flag, val.
struct LongOption {
  GuestAddr name;
  int32_t has_arg;
  GuestAddr flag;
  int32_t val;
};

LongOption long_option(const Args& a, GuestAddr table, uint32_t i) {
  GuestAddr e = table + 16 * i;
  return {a.mem().read_u32(e), int32_t(a.mem().read_u32(e + 4)), a.mem().read_u32(e + 8),
          int32_t(a.mem().read_u32(e + 12))};
}

// One long option at st.place (after its dashes). -1 with short_too: no long option matched and
// the word is to be read as short options.
int32_t parse_long(Args& a, GuestAddr table, GuestAddr index_out, bool short_too) {
  std::string word(a.text(a.st.place));
  int32_t ind = a.get(kOptind) + 1;
  a.set(kOptind, uint32_t(ind));
  size_t eq = word.find('=');
  std::string name = word.substr(0, eq);
  int32_t match = -1;
  bool ambiguous = false;
  for (uint32_t i = 0;; i++) {
    LongOption o = long_option(a, table, i);
    if (o.name == 0) break;
    std::string_view candidate = a.text(o.name);
    if (candidate.substr(0, name.size()) != name) continue;
    if (candidate.size() == name.size()) {  // an exact match wins over every prefix
      match = int32_t(i);
      ambiguous = false;
      break;
    }
    if (short_too && name.size() == 1) continue;  // a single letter is the short option
    if (match == -1) {
      match = int32_t(i);
    } else {
      LongOption m = long_option(a, table, uint32_t(match));
      if (m.has_arg != o.has_arg || m.flag != o.flag || m.val != o.val) ambiguous = true;
    }
  }
  if (ambiguous) {
    a.error("ambiguous option -- " + name);
    a.set(kOptopt, 0);
    return '?';
  }
  if (match == -1) {
    if (short_too) {
      a.set(kOptind, uint32_t(ind - 1));
      return -1;
    }
    a.error("unknown option -- " + name);
    a.set(kOptopt, 0);
    return '?';
  }
  LongOption o = long_option(a, table, uint32_t(match));
  uint32_t optopt = o.flag == 0 ? uint32_t(o.val) : 0;
  if (o.has_arg == 0 && eq != std::string::npos) {
    a.error("option doesn't take an argument -- " + name);
    a.set(kOptopt, optopt);
    return a.badarg;
  }
  a.set(kOptarg, 0);
  if (o.has_arg == 1 || o.has_arg == 2) {
    if (eq != std::string::npos) {
      a.set(kOptarg, a.st.place + GuestAddr(eq + 1));
    } else if (o.has_arg == 1) {
      if (ind < a.argc) {
        a.set(kOptarg, a.arg(ind));
        a.set(kOptind, uint32_t(ind + 1));
      } else {
        a.error("option requires an argument -- " + name);
        a.set(kOptopt, optopt);
        return a.badarg;
      }
    }
  }
  if (index_out != 0) a.mem().write_u32(index_out, uint32_t(match));
  if (o.flag != 0) {
    a.mem().write_u32(o.flag, uint32_t(o.val));
    return 0;
  }
  return o.val;
}

// The scan of getopt_long: options anywhere (the non-options are moved behind them, unless
// the options begin with '+'), "--name", "--name=value" and "--name value", unique prefixes of
// the names; with long_only a single dash may start a long option too.
int32_t getopt_long_scan(Environment& env, int32_t argc, GuestAddr argv, GuestAddr optstring, GuestAddr longopts,
                         GuestAddr index_out, bool long_only) {
  Args a = make_args(env, argc, argv, optstring, true);
  GetoptState& st = a.st;
  if (a.get(kOptind) == 0) a.set(kOptind, 1), a.set(kOptreset, 1);
  a.set(kOptarg, 0);
  if (a.get(kOptreset)) st.nonopt_start = st.nonopt_end = -1;
  if (a.get(kOptreset) || a.at(st.place) == 0) {
    a.set(kOptreset, 0);
    for (;;) {
      int32_t ind = a.get(kOptind);
      if (ind >= argc) {  // the end: the non-options stepped over go behind the options
        st.place = 0;
        if (st.nonopt_end != -1) {
          permute(a, st.nonopt_start, st.nonopt_end, ind);
          a.set(kOptind, uint32_t(ind - (st.nonopt_end - st.nonopt_start)));
        } else if (st.nonopt_start != -1) {
          a.set(kOptind, uint32_t(st.nonopt_start));
        }
        st.nonopt_start = st.nonopt_end = -1;
        return -1;
      }
      GuestAddr word = a.arg(ind);
      if (a.at(word) != '-' || a.at(word + 1) == 0) {  // a non-option ("-" alone is one)
        st.place = 0;
        if (a.all_args) {
          a.set(kOptarg, word);
          a.set(kOptind, uint32_t(ind + 1));
          return 1;
        }
        if (!a.permute) return -1;
        if (st.nonopt_start == -1) {
          st.nonopt_start = ind;
        } else if (st.nonopt_end != -1) {
          permute(a, st.nonopt_start, st.nonopt_end, ind);
          st.nonopt_start = ind - (st.nonopt_end - st.nonopt_start);
          st.nonopt_end = -1;
        }
        a.set(kOptind, uint32_t(ind + 1));
        continue;
      }
      if (st.nonopt_start != -1 && st.nonopt_end == -1) st.nonopt_end = ind;
      st.place = word + 1;
      if (a.at(st.place) == '-' && a.at(st.place + 1) == 0) {  // "--" ends the options
        a.set(kOptind, uint32_t(ind + 1));
        st.place = 0;
        if (st.nonopt_end != -1) {
          permute(a, st.nonopt_start, st.nonopt_end, ind + 1);
          a.set(kOptind, uint32_t(ind + 1 - (st.nonopt_end - st.nonopt_start)));
        }
        st.nonopt_start = st.nonopt_end = -1;
        return -1;
      }
      break;
    }
    // A long option: "--name", or with long_only "-name".
    GuestAddr word = a.arg(a.get(kOptind));
    if (longopts != 0 && st.place == word + 1 && (a.at(st.place) == '-' || long_only)) {
      bool short_too = false;
      if (a.at(st.place) == '-') st.place++;
      else if (a.at(st.place) != ':' && a.options.find(a.at(st.place)) != std::string::npos) short_too = true;
      int32_t r = parse_long(a, longopts, index_out, short_too);
      if (r != -1) {
        st.place = 0;
        return r;
      }
    }
  }
  char c = a.at(st.place++);
  size_t k = letter(a, c);
  if (k == std::string::npos || c == '-') {
    if (a.at(st.place) == 0) a.set(kOptind, uint32_t(a.get(kOptind) + 1)), st.place = 0;
    a.error(letter_text("unknown option -- ", c));
    a.set(kOptopt, uint8_t(c));
    return '?';
  }
  if (k + 1 >= a.options.size() || a.options[k + 1] != ':') {
    if (a.at(st.place) == 0) a.set(kOptind, uint32_t(a.get(kOptind) + 1)), st.place = 0;
    return uint8_t(c);
  }
  int32_t ind = a.get(kOptind);
  if (a.at(st.place) != 0) {
    a.set(kOptarg, st.place);
  } else if (k + 2 >= a.options.size() || a.options[k + 2] != ':') {  // required: the next word
    if (++ind >= argc) {
      st.place = 0;
      a.set(kOptind, uint32_t(ind));
      a.error(letter_text("option requires an argument -- ", c));
      a.set(kOptopt, uint8_t(c));
      return a.badarg;
    }
    a.set(kOptarg, a.arg(ind));
  }
  st.place = 0;
  a.set(kOptind, uint32_t(ind + 1));
  return uint8_t(c);
}

int32_t libc_getopt_long(Environment& env, int32_t argc, GuestAddr argv, GuestAddr optstring, GuestAddr longopts,
                         GuestAddr index_out) {
  return getopt_long_scan(env, argc, argv, optstring, longopts, index_out, false);
}
int32_t libc_getopt_long_only(Environment& env, int32_t argc, GuestAddr argv, GuestAddr optstring,
                              GuestAddr longopts, GuestAddr index_out) {
  return getopt_long_scan(env, argc, argv, optstring, longopts, index_out, true);
}

// getsubopt: the next "name" or "name=value" of a comma-separated list, cut out in place.
int32_t libc_getsubopt(Environment& env, GuestAddr optionp, GuestAddr tokens, GuestAddr valuep) {
  const GuestMemory& mem = env_memory(env);
  mem.write_u32(valuep, 0);
  if (optionp == 0) return -1;
  GuestAddr p = mem.read_u32(optionp);
  if (p == 0) return -1;
  auto ch = [&](GuestAddr q) { return char(mem.read_u8(q)); };
  auto separator = [](char c) { return c == ',' || c == ' ' || c == '\t'; };
  while (ch(p) && separator(ch(p))) p++;
  if (!ch(p)) {
    mem.write_u32(optionp, p);
    return -1;
  }
  GuestAddr start = p;
  while (ch(++p) && !separator(ch(p)) && ch(p) != '=') {}
  if (ch(p)) {
    if (ch(p) == '=') {
      mem.write_u8(p, 0);
      mem.write_u32(valuep, ++p);
      while (ch(p) && !separator(ch(p))) p++;
      if (ch(p)) mem.write_u8(p++, 0);
    } else {
      mem.write_u8(p++, 0);
    }
    while (ch(p) && separator(ch(p))) p++;
  }
  mem.write_u32(optionp, p);
  std::string_view name = mem.cstr_bytes(start);
  for (int32_t i = 0;; i++) {
    GuestAddr t = mem.read_u32(tokens + 4 * GuestAddr(i));
    if (t == 0) return -1;
    if (mem.cstr_bytes(t) == name) return i;
  }
}

constexpr HostFunctionEntry kGetopt[] = {
    {"_getopt", host_fn<&libc_getopt>},
    {"_getopt_long", host_fn<&libc_getopt_long>},
    {"_getopt_long_only", host_fn<&libc_getopt_long_only>},
    {"_getsubopt", host_fn<&libc_getsubopt>},
};

template <GetoptVar V>
GuestAddr build_var(Environment& env) { return state(env).vars + V; }

constexpr DataSymbolEntry kGetoptData[] = {
    {"_optarg", &build_var<kOptarg>}, {"_opterr", &build_var<kOpterr>},     {"_optind", &build_var<kOptind>},
    {"_optopt", &build_var<kOptopt>}, {"_optreset", &build_var<kOptreset>},
};

}  // namespace

std::span<const HostFunctionEntry> libc_getopt_functions() { return kGetopt; }
std::span<const DataSymbolEntry> libc_getopt_data_symbols() { return kGetoptData; }

}  // namespace vh
