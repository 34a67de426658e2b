/*
 * Exercises opening an .app folder and reading facts back from it: Info.plist values, the sandbox
 * path, entitlements, the keychain group and the folder name. The tests that touch the disk build
 * real folders in a TempDir with make_app, then go through bundle_open, using open_ok where a
 * bundle is expected and open_error where the failure text matters. The bundle is then handed to
 * the reading functions, and some tests change files on disk after opening it.
 */
#include "app/bundle.h"

#include "app/test_apps.h"

#include <gtest/gtest.h>

using namespace vh;
using namespace vh::test;

namespace {

// Reports the error text before std::get, which throws std::bad_variant_access when the variant
// holds the string; without that first step the reason would be lost.
AppBundle open_ok(const fs::path& folder, const fs::path& sandbox_root) {
  auto opened = bundle_open(folder, sandbox_root);
  if (auto* text = std::get_if<std::string>(&opened)) ADD_FAILURE() << *text;
  return std::get<AppBundle>(std::move(opened));
}

// Success is turned into the marker "(opened)", so a single string comparison can expect either
// result.
std::string open_error(const fs::path& folder) {
  auto opened = bundle_open(folder, "/sandbox");
  if (auto* text = std::get_if<std::string>(&opened)) return *text;
  return "(opened)";
}

PlistValue dict_plist(std::initializer_list<std::pair<std::string, PlistValue>> items) {
  PlistDict d;
  for (const auto& [k, v] : items) d.set(k, v);
  return d;
}

std::string xml_text(const PlistValue& v) {
  Bytes b = plist_bytes(v);
  return std::string(b.begin(), b.end());
}

}  // namespace

TEST(Bundle, BinaryAndXmlInfoPlistGiveTheSameBundleInFileOrder) {
  TempDir t;
  PlistDict info = info_dict("Game");
  info.set("CFBundleDisplayName", "Game");
  info.set("AKey", "first by name, last in the file");
  make_app(t / "Xml.app", tiny_macho(), info);
  make_app(t / "Bin.app", tiny_macho(), info);
  // make_app wrote XML here, so this replaces it with the binary form of the same dictionary.
  write_file(t / "Bin.app" / "Info.plist", plist_bytes(info, PlistFormat::Binary));
  AppBundle xml = open_ok(t / "Xml.app", t / "sandbox");
  AppBundle bin = open_ok(t / "Bin.app", t / "sandbox");
  EXPECT_EQ(xml.info_plist, bin.info_plist);
  std::vector<std::string> keys;
  // AKey sorts before the other keys but was set last, so this tells file order apart from sorted
  // order.
  for (const auto& [k, v] : *bin.info_plist.as_dict()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"CFBundleExecutable", "CFBundleIdentifier", "CFBundleVersion",
                                            "MinimumOSVersion", "CFBundleDisplayName", "AKey"}));
  EXPECT_EQ(bin.sandbox, t / "sandbox" / "com.example.game");
  EXPECT_EQ(bin.executable, t / "Bin.app" / "Game");
  EXPECT_EQ(bundle_folder_name(bin), "Bin.app");
}

TEST(Bundle, WithoutATextIdentifierTheSandboxIsNamedAfterTheExecutable) {
  TempDir t;
  PlistDict info = info_dict("Game", "");
  // The empty identifier made info_dict leave the key out; here it returns as an integer, which
  // must count as having no identifier.
  info.set("CFBundleIdentifier", PlistValue::integer(7));
  info.set("CFBundleVersion", PlistValue::integer(3));
  make_app(t / "Game.app", tiny_macho(), info);
  AppBundle b = open_ok(t / "Game.app", t / "sandbox");
  EXPECT_EQ(b.sandbox, t / "sandbox" / "Game");
  EXPECT_EQ(bundle_identifier(b), "");
  // A value of the wrong type gives the same nullopt as an absent key; the integer 3 is not turned
  // into "3".
  EXPECT_EQ(bundle_info_string(b, "CFBundleVersion"), std::nullopt);
  EXPECT_EQ(bundle_info_string(b, "MinimumOSVersion"), "4.3");
  EXPECT_EQ(bundle_info_string(b, "Absent"), std::nullopt);
}

TEST(Bundle, OpeningFailures) {
  TempDir t;
  auto app_with = [&](const std::string& name, const PlistValue& info) {
    // The executable is written under the name Game whatever the plist says, so a case naming
    // another file has to create it itself.
    make_app(t / name, tiny_macho(), info);
    return t / name;
  };
  // The reader's own error for the same path is reused, so the test does not depend on the wording
  // of the system's message.
  EXPECT_EQ(open_error(t / "None.app"), (t / "None.app" / "Info.plist").string() + ": " +
                                            plist_read_file(t / "None.app" / "Info.plist").error);
  fs::create_directories(t / "Empty.app");
  EXPECT_EQ(open_error(t / "Empty.app"), (t / "Empty.app").string() + " is not an app bundle (no Info.plist)");
  write_file(t / "Garbage.app" / "Info.plist", "<plist><dict><key>x</key>");
  // rfind with position 0 is a prefix test; the parser's text after the path is left open.
  EXPECT_EQ(open_error(t / "Garbage.app").rfind((t / "Garbage.app" / "Info.plist").string() + ": ", 0), 0u);
  EXPECT_EQ(open_error(app_with("Num.app", dict_plist({{"CFBundleExecutable", PlistValue::integer(1)}}))),
            "Info.plist has no CFBundleExecutable");
  EXPECT_EQ(open_error(app_with("NoExe.app", dict_plist({{"CFBundleName", "x"}}))),
            "Info.plist has no CFBundleExecutable");

  // Executable names that are folders or lead out of the app folder.
  fs::path dir_app = app_with("Dir.app", info_dict("Sub"));
  fs::create_directories(dir_app / "Sub");
  EXPECT_EQ(open_error(dir_app), "executable missing: " + (dir_app / "Sub").string());
  // This file really exists, so the names below are refused for where they lead, not because
  // nothing is there.
  write_file(t / "Outside", tiny_macho());
  for (std::string name : {std::string("../Outside"), (t / "Outside").string(), std::string("Sub/../../Outside")}) {
    fs::path folder = app_with("Climb.app", info_dict(name));
    // Joining an absolute name discards the folder, so for that case the expected message holds
    // just the absolute path.
    EXPECT_EQ(open_error(folder), "executable missing: " + (folder / name).string()) << name;
  }
  fs::path linked = app_with("Link.app", info_dict("Link"));
  fs::create_symlink(t / "Outside", linked / "Link");
  EXPECT_EQ(open_error(linked), "executable missing: " + (linked / "Link").string());
  fs::path inner = app_with("Inner.app", info_dict("Link"));
  // A relative link target resolves from the link's own folder, so this one stays inside the app
  // and is accepted.
  fs::create_symlink("Game", inner / "Link");
  EXPECT_EQ(open_error(inner), "(opened)");

  // Identifiers that cannot be one folder name inside the sandbox root.
  for (std::string id : {"..", ".", "com/example", "a\\b"}) {
    std::string got = open_error(app_with("Id.app", info_dict("Game", id)));
    EXPECT_NE(got.find("\"" + id + "\""), std::string::npos) << id << ": " << got;
  }
  // With no identifier the sandbox would take the executable's name, and ".." must not get through
  // that way either.
  EXPECT_NE(open_error(app_with("Exe.app", info_dict("..", ""))), "(opened)");
}

TEST(Bundle, EntitlementsFromTheFileOrTheLastPlistInTheExecutable) {
  TempDir t;
  PlistValue no_app_id = dict_plist({{"get-task-allow", true}});
  PlistValue with_app_id = dict_plist({{"application-identifier", "ABCDE.com.example.game"}});

  make_app(t / "File.app");
  write_file(t / "File.app" / "Entitlements.plist", plist_bytes(no_app_id, PlistFormat::Binary));
  EXPECT_EQ(bundle_read_entitlements(open_ok(t / "File.app", t.path())), *no_app_id.as_dict());

  // Appends text after the Mach-O bytes, so the property list has to be found by searching inside
  // binary data.
  auto embedded = [&](const std::string& name, const std::string& tail) {
    Bytes exe = tiny_macho();
    exe.insert(exe.end(), tail.begin(), tail.end());
    make_app(t / name, exe);
    return open_ok(t / name, t.path());
  };
  EXPECT_EQ(bundle_read_entitlements(embedded("Embedded.app", "\xfa\xde\x71\x71" + xml_text(with_app_id) + "\0\0")),
            *with_app_id.as_dict());
  EXPECT_EQ(bundle_read_entitlements(embedded("NoId.app", xml_text(no_app_id))), std::nullopt);
  // Only the last XML property list counts, even when the first one has the identifier.
  EXPECT_EQ(bundle_read_entitlements(embedded("Two.app", xml_text(with_app_id) + xml_text(no_app_id))), std::nullopt);
  // An XML opening with no end of a property list counts as no entitlements, not as an error.
  EXPECT_EQ(bundle_read_entitlements(embedded("Open.app", "<?xml version")), std::nullopt);

  // A broken Entitlements.plist falls back to the executable.
  AppBundle fallback = embedded("Fallback.app", xml_text(with_app_id));
  // Written after the bundle was opened, which shows that entitlements are read at the time of the
  // call.
  write_file(t / "Fallback.app" / "Entitlements.plist", "not a plist <");
  EXPECT_EQ(bundle_read_entitlements(fallback), *with_app_id.as_dict());
  EXPECT_EQ(bundle_keychain_access_group(fallback), "ABCDE.com.example.game");
  EXPECT_EQ(bundle_keychain_access_group(open_ok(t / "NoId.app", t.path())), std::nullopt);
}

TEST(Bundle, KeychainAccessGroup) {
  TempDir t;
  make_app(t / "Game.app");
  AppBundle b = open_ok(t / "Game.app", t.path());
  struct Case {
    PlistValue entitlements;
    std::optional<std::string> group;
  };
  PlistValue id = "T.com.example";
  // The first group wins when it is text. An empty list, or an integer in first place, falls back
  // to the application identifier; the later "G" is not tried. A bare string in place of the list
  // is ignored.
  std::vector<Case> cases = {
      {dict_plist({{"keychain-access-groups", PlistArray{"G1", "G2"}}, {"application-identifier", id}}), "G1"},
      {dict_plist({{"keychain-access-groups", PlistArray{}}, {"application-identifier", id}}), "T.com.example"},
      {dict_plist({{"keychain-access-groups", PlistArray{PlistValue::integer(1), "G"}}, {"application-identifier", id}}),
       "T.com.example"},
      {dict_plist({{"keychain-access-groups", "G"}}), std::nullopt},
      {dict_plist({{"application-identifier", PlistValue::integer(5)}}), std::nullopt},
  };
  for (const Case& c : cases) {
    // One open bundle serves all the cases because the file is read again on each call.
    write_file(t / "Game.app" / "Entitlements.plist", plist_bytes(c.entitlements));
    EXPECT_EQ(bundle_keychain_access_group(b), c.group) << xml_text(c.entitlements);
  }
  // With the file gone the search moves to the executable, and tiny_macho holds no property list.
  fs::remove(t / "Game.app" / "Entitlements.plist");
  EXPECT_EQ(bundle_keychain_access_group(b), std::nullopt);
}

TEST(Bundle, FolderNameAndPathTextRepairBytesThatAreNotUtf8) {
  AppBundle b;
  // The trailing slash gives the path an empty last component, so the name has to come from the
  // one before it.
  b.folder = "work/Payload/Game.app/";
  EXPECT_EQ(bundle_folder_name(b), "Game.app");
  b.folder = fs::path(std::string("G\xffme.app"));
  // 0xFF cannot occur in UTF-8; it becomes U+FFFD, which is the three bytes EF BF BD.
  EXPECT_EQ(bundle_folder_name(b), "G\xef\xbf\xbdme.app");
}
