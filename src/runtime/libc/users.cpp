// Users and groups as the phone's account files hold them: the app runs as the mobile user (uid
// and gid 501), whose home is the app's home as the guest sees it.
#include "runtime/libc/users.h"

#include <map>
#include <string>
#include <vector>

#include "runtime/abi/adapter.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/env.h"
#include "runtime/core/fs.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/posix_state.h"
#include "runtime/libc/posix_util.h"

namespace vh {

namespace {

constexpr uint32_t kMobile = 501;
constexpr uint32_t kNobody = uint32_t(-2), kNogroup = uint32_t(-1);

struct UserEntry {
  const char* name;
  uint32_t uid, gid;
  const char* gecos;
  const char* home;  // null: the app's home
  const char* shell;
};

// In the order of the phone's account file.
constexpr UserEntry kUsers[] = {
    {"nobody", kNobody, kNobody, "Unprivileged User", "/var/empty", "/usr/bin/false"},
    {"root", 0, 0, "System Administrator", "/var/root", "/bin/sh"},
    {"mobile", kMobile, kMobile, "Mobile User", nullptr, "/bin/sh"},
    {"daemon", 1, 1, "System Services", "/var/root", "/usr/bin/false"},
    {"_unknown", 99, 99, "Unknown User", "/var/empty", "/usr/bin/false"},
};

struct GroupEntry {
  const char* name;
  uint32_t gid;
  const char* member;  // the one member, or null
};

constexpr GroupEntry kGroups[] = {
    {"nobody", kNobody, nullptr}, {"nogroup", kNogroup, nullptr}, {"wheel", 0, "root"},
    {"daemon", 1, "root"},        {"kmem", 2, "root"},            {"sys", 3, "root"},
    {"tty", 4, "root"},           {"operator", 5, "root"},        {"staff", 20, "root"},
    {"mobile", kMobile, "mobile"},
};

// The records handed out in static storage: one struct passwd (40 bytes) per user and one
// struct group (16 bytes) with its member list per group, made on first use; the enumeration
// positions of getpwent and getgrent.
struct UsersState {
  std::map<size_t, GuestAddr> passwd_records;
  std::map<size_t, GuestAddr> group_records;
  size_t next_user = 0, next_group = 0;
};

UsersState& users_state(Environment& env) { return env_state<UsersState>(env); }

std::string home_of(Environment& env, const UserEntry& u) { return u.home ? u.home : env_fs(env).home_path; }

// The texts of a user's record: name, password, class, gecos, home, shell.
std::vector<std::string> passwd_texts(Environment& env, const UserEntry& u) {
  return {u.name, "*", "", u.gecos, home_of(env, u), u.shell};
}

// struct passwd: pw_name, pw_passwd, pw_uid, pw_gid, pw_change, pw_class, pw_gecos, pw_dir,
// pw_shell, pw_expire.
void write_passwd(const GuestMemory& mem, GuestAddr rec, const UserEntry& u, const GuestAddr text[6]) {
  const uint32_t words[10] = {text[0], text[1], u.uid, u.gid, 0, text[2], text[3], text[4], text[5], 0};
  for (GuestAddr i = 0; i < 10; i++) mem.write_u32(rec + 4 * i, words[i]);
}

GuestAddr passwd_record(Environment& env, size_t index) {
  UsersState& st = users_state(env);
  auto it = st.passwd_records.find(index);
  if (it != st.passwd_records.end()) return it->second;
  const UserEntry& u = kUsers[index];
  GuestAddr text[6];
  const std::vector<std::string> texts = passwd_texts(env, u);
  for (size_t i = 0; i < 6; i++) text[i] = libc_posix_static_text(env, texts[i]);
  const GuestAddr rec = mem_static_alloc(env, 40);
  write_passwd(posix_memory(env), rec, u, text);
  return st.passwd_records[index] = rec;
}

// struct group: gr_name, gr_passwd, gr_gid, gr_mem (a NULL-terminated list of names).
GuestAddr group_record(Environment& env, size_t index) {
  UsersState& st = users_state(env);
  auto it = st.group_records.find(index);
  if (it != st.group_records.end()) return it->second;
  const GroupEntry& g = kGroups[index];
  const GuestMemory& mem = posix_memory(env);
  const GuestAddr rec = mem_static_alloc(env, 16 + 8);
  mem.write_u32(rec, libc_posix_static_text(env, g.name));
  mem.write_u32(rec + 4, libc_posix_static_text(env, "*"));
  mem.write_u32(rec + 8, g.gid);
  mem.write_u32(rec + 12, rec + 16);
  mem.write_u32(rec + 16, g.member ? libc_posix_static_text(env, g.member) : 0);
  mem.write_u32(rec + 20, 0);
  return st.group_records[index] = rec;
}

template <class Match>
std::optional<size_t> find_user(Match&& match) {
  for (size_t i = 0; i < std::size(kUsers); i++)
    if (match(kUsers[i])) return i;
  return std::nullopt;
}
template <class Match>
std::optional<size_t> find_group(Match&& match) {
  for (size_t i = 0; i < std::size(kGroups); i++)
    if (match(kGroups[i])) return i;
  return std::nullopt;
}

std::optional<size_t> user_by_name(Environment& env, GuestAddr name) {
  const std::string n(posix_memory(env).cstr_bytes(name));
  return find_user([&](const UserEntry& u) { return n == u.name; });
}
std::optional<size_t> user_by_id(uint32_t uid) {
  return find_user([&](const UserEntry& u) { return u.uid == uid; });
}
std::optional<size_t> group_by_name(Environment& env, GuestAddr name) {
  const std::string n(posix_memory(env).cstr_bytes(name));
  return find_group([&](const GroupEntry& g) { return n == g.name; });
}
std::optional<size_t> group_by_id(uint32_t gid) {
  return find_group([&](const GroupEntry& g) { return g.gid == gid; });
}

// The lookups answer NULL for nobody found, errno untouched.
GuestAddr libc_getpwuid(Environment& env, uint32_t uid) {
  auto i = user_by_id(uid);
  return i ? passwd_record(env, *i) : 0;
}
GuestAddr libc_getpwnam(Environment& env, GuestAddr name) {
  auto i = user_by_name(env, name);
  return i ? passwd_record(env, *i) : 0;
}
GuestAddr libc_getgrgid(Environment& env, uint32_t gid) {
  auto i = group_by_id(gid);
  return i ? group_record(env, *i) : 0;
}
GuestAddr libc_getgrnam(Environment& env, GuestAddr name) {
  auto i = group_by_name(env, name);
  return i ? group_record(env, *i) : 0;
}

// The reentrant forms lay the texts out in the caller's buffer: ERANGE when they do not fit,
// 0 with a NULL result for nobody found.
uint32_t passwd_into(Environment& env, std::optional<size_t> index, GuestAddr pwd, GuestAddr buffer, uint32_t size,
                     GuestAddr result) {
  const GuestMemory& mem = posix_memory(env);
  mem.write_u32(result, 0);
  if (!index) return 0;
  const UserEntry& u = kUsers[*index];
  const std::vector<std::string> texts = passwd_texts(env, u);
  uint64_t need = 0;
  for (const std::string& t : texts) need += t.size() + 1;
  if (need > size) return kErange;
  GuestAddr text[6], at = buffer;
  for (size_t i = 0; i < 6; i++) {
    mem.write_cstr(at, texts[i]);
    text[i] = at;
    at += GuestAddr(texts[i].size() + 1);
  }
  write_passwd(mem, pwd, u, text);
  mem.write_u32(result, pwd);
  return 0;
}

uint32_t libc_getpwuid_r(Environment& env, uint32_t uid, GuestAddr pwd, GuestAddr buffer, uint32_t size,
                         GuestAddr result) {
  return passwd_into(env, user_by_id(uid), pwd, buffer, size, result);
}
uint32_t libc_getpwnam_r(Environment& env, GuestAddr name, GuestAddr pwd, GuestAddr buffer, uint32_t size,
                         GuestAddr result) {
  return passwd_into(env, user_by_name(env, name), pwd, buffer, size, result);
}

// A group in the caller's buffer: the member list (two pointers, aligned) first, then the texts.
uint32_t group_into(Environment& env, std::optional<size_t> index, GuestAddr grp, GuestAddr buffer, uint32_t size,
                    GuestAddr result) {
  const GuestMemory& mem = posix_memory(env);
  mem.write_u32(result, 0);
  if (!index) return 0;
  const GroupEntry& g = kGroups[*index];
  const GuestAddr list = (buffer + 3) & ~3u;
  const std::string name = g.name, member = g.member ? g.member : "";
  const uint64_t need = uint64_t(list - buffer) + 8 + name.size() + 1 + 2 + (g.member ? member.size() + 1 : 0);
  if (need > size) return kErange;
  GuestAddr at = list + 8;
  mem.write_cstr(at, name);
  const GuestAddr name_at = at;
  at += GuestAddr(name.size() + 1);
  mem.write_cstr(at, "*");
  const GuestAddr passwd_at = at;
  at += 2;
  GuestAddr member_at = 0;
  if (g.member) {
    mem.write_cstr(at, member);
    member_at = at;
  }
  mem.write_u32(list, member_at);
  mem.write_u32(list + 4, 0);
  mem.write_u32(grp, name_at);
  mem.write_u32(grp + 4, passwd_at);
  mem.write_u32(grp + 8, g.gid);
  mem.write_u32(grp + 12, list);
  mem.write_u32(result, grp);
  return 0;
}

uint32_t libc_getgrgid_r(Environment& env, uint32_t gid, GuestAddr grp, GuestAddr buffer, uint32_t size,
                         GuestAddr result) {
  return group_into(env, group_by_id(gid), grp, buffer, size, result);
}
uint32_t libc_getgrnam_r(Environment& env, GuestAddr name, GuestAddr grp, GuestAddr buffer, uint32_t size,
                         GuestAddr result) {
  return group_into(env, group_by_name(env, name), grp, buffer, size, result);
}

// The enumerations walk the account files in order; set rewinds, end rewinds too.
GuestAddr libc_getpwent(Environment& env) {
  size_t& next = users_state(env).next_user;
  return next < std::size(kUsers) ? passwd_record(env, next++) : 0;
}
int32_t libc_setpwent(Environment& env) {
  users_state(env).next_user = 0;
  return 1;
}
void libc_endpwent(Environment& env) { users_state(env).next_user = 0; }
GuestAddr libc_getgrent(Environment& env) {
  size_t& next = users_state(env).next_group;
  return next < std::size(kGroups) ? group_record(env, next++) : 0;
}
void libc_setgrent(Environment& env) { users_state(env).next_group = 0; }

// getgrouplist: the base group first, then every group that lists the user, each once; -1 when
// more than *count fit, *count set to the number found either way.
int32_t libc_getgrouplist(Environment& env, GuestAddr name, uint32_t base, GuestAddr groups, GuestAddr count) {
  const GuestMemory& mem = posix_memory(env);
  const std::string user(mem.cstr_bytes(name));
  std::vector<uint32_t> found{base};
  for (const GroupEntry& g : kGroups)
    if (g.member && user == g.member && g.gid != base) found.push_back(g.gid);
  const int32_t room = int32_t(mem.read_u32(count));
  for (size_t i = 0; i < found.size() && int32_t(i) < room; i++) mem.write_u32(groups + GuestAddr(4 * i), found[i]);
  mem.write_u32(count, uint32_t(found.size()));
  return int32_t(found.size()) > room ? -1 : 0;
}

// The process's groups: the mobile group alone.
int32_t libc_getgroups(Environment& env, int32_t size, GuestAddr list) {
  if (size == 0) return 1;
  if (size < 1) return posix_fail(env, kEinval);
  posix_memory(env).write_u32(list, kMobile);
  return 1;
}

// Setting the groups, or any id other than the process's own, needs the super-user.
int32_t libc_initgroups(Environment& env, GuestAddr, uint32_t) { return posix_fail(env, kEperm); }
int32_t libc_set_own_id(Environment& env, uint32_t id) { return id == kMobile ? 0 : posix_fail(env, kEperm); }

GuestAddr libc_getlogin(Environment& env) { return libc_posix_static_text(env, "mobile"); }
uint32_t libc_getlogin_r(Environment& env, GuestAddr buffer, uint32_t size) {
  if (size < 7) return kErange;
  posix_memory(env).write_cstr(buffer, "mobile");
  return 0;
}

constexpr HostFunctionEntry kUsersTable[] = {
    {"_getpwuid", host_fn<&libc_getpwuid>},
    {"_getpwnam", host_fn<&libc_getpwnam>},
    {"_getpwuid_r", host_fn<&libc_getpwuid_r>},
    {"_getpwnam_r", host_fn<&libc_getpwnam_r>},
    {"_getpwent", host_fn<&libc_getpwent>},
    {"_setpwent", host_fn<&libc_setpwent>},
    {"_endpwent", host_fn<&libc_endpwent>},
    {"_getgrgid", host_fn<&libc_getgrgid>},
    {"_getgrnam", host_fn<&libc_getgrnam>},
    {"_getgrgid_r", host_fn<&libc_getgrgid_r>},
    {"_getgrnam_r", host_fn<&libc_getgrnam_r>},
    {"_getgrent", host_fn<&libc_getgrent>},
    {"_setgrent", host_fn<&libc_setgrent>},
    {"_endgrent", host_fn<&libc_setgrent>},
    {"_getgrouplist", host_fn<&libc_getgrouplist>},
    {"_getgroups", host_fn<&libc_getgroups>},
    {"_initgroups", host_fn<&libc_initgroups>},
    {"_setuid", host_fn<&libc_set_own_id>},
    {"_seteuid", host_fn<&libc_set_own_id>},
    {"_setgid", host_fn<&libc_set_own_id>},
    {"_setegid", host_fn<&libc_set_own_id>},
    {"_getlogin", host_fn<&libc_getlogin>},
    {"_getlogin_r", host_fn<&libc_getlogin_r>},
};

}  // namespace

std::span<const HostFunctionEntry> libc_users_functions() { return kUsersTable; }

}  // namespace vh
