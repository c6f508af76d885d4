/*
 * Checks IniFile and IniDocument, which read and write Windows-style settings files stored in
 * Windows-1251 with CRLF lines. Section and key names match without case, Cyrillic included. A
 * write replaces one line in place or adds the key at the end of its section, and it reaches disk
 * by replacing the whole file. Each read goes to the file as it is now, unless writes are held;
 * then the held document answers reads until WriteHeld stores it in one replace.
 */
#include "core/settings/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "support/sandbox.h"

namespace trelvo {
namespace {

using testing::Sandbox;

// SetAll must give bytes identical to calling Set for each pair in order. This is checked on an
// empty text, on a file without the section, and on files with differently cased sections,
// duplicate keys, blank lines and a comment.
TEST(IniFile, SettingManyKeysAtOnceGivesWhatSettingThemOneByOneGives) {
  const std::vector<std::pair<std::string, std::string>> values = {
      {"Count", "3"}, {"0", "A;1"}, {" 1 ", "B\r\n;2"}, {"new", "x"}, {"NEW", "y"}, {"Ключ", "z"}};
  for (const char* text : {"", "[Other]\nk=v\n", "[TableAddr]\nCOUNT=1\n0=old\n\n[Next]\n1=kept\n",
                           "[tableaddr]\n1=a\n1=b\nкЛЮЧ=c\n\n\n;note\n[Next]\nx=1\n"}) {
    IniDocument one_by_one = IniDocument::Parse(text);
    for (const auto& [key, value] : values) one_by_one.Set("TableAddr", key, value);
    IniDocument at_once = IniDocument::Parse(text);
    at_once.SetAll("TableAddr", values);
    EXPECT_EQ(at_once.SerializeCp1251(), one_by_one.SerializeCp1251()) << text;
  }
}

TEST(IniFile, HeldWritesAreReadBackAndReachTheFileInOneReplace) {
  Sandbox box;
  IniFile ini(box.Path("a.ini"));
  ini.WriteString("CurrentDate", "date1", "14.03.2007");
  // After HoldWrites, writes change only the in-memory document, and reads through this object see
  // them.
  ini.HoldWrites();
  ini.WriteString("CurrentDate", "date1", "15.03.2007");
  // A different case names the same section and key, so this write overwrites the held value.
  ini.WriteString("currentdate", "DATE1", "16.03.2007");
  ini.WriteString("TimeCheck", "Val", "16.03.2007 1:00:00");
  EXPECT_EQ(ini.ReadString("CurrentDate", "date1", ""), "16.03.2007");
  EXPECT_EQ(ini.Load().Get("TimeCheck", "Val"), "16.03.2007 1:00:00");
  // A second IniFile on the same path still reads the disk, which holds the value written before
  // HoldWrites.
  EXPECT_EQ(IniFile(ini.path()).ReadString("CurrentDate", "date1", ""), "14.03.2007");
  ini.WriteHeld();
  EXPECT_FALSE(ini.holding());
  IniFile fresh(ini.path());
  EXPECT_EQ(fresh.ReadString("CurrentDate", "date1", ""), "16.03.2007");
  EXPECT_EQ(fresh.ReadString("TimeCheck", "Val", ""), "16.03.2007 1:00:00");
  EXPECT_EQ(box.ReadFile("a.ini").find("DATE1"), std::string::npos);  // one line per key
}

TEST(IniFile, ReadsLikeTheWindowsProfileFunctions) {
  Sandbox box;
  // Names and values are trimmed of spaces. A matching pair of double or single quotes is removed
  // and a lone quote is kept. Lines without = are skipped, and when a section appears twice only
  // the first one is read.
  IniFile ini(box.WriteCp1251("t.ini",
                              "; comment\n"
                              "[Server]\n"
                              "  Name  =  oik-1  \n"
                              "Quoted=\"  spaced  \"\n"
                              "Single='x'\n"
                              "Half=\"x\n"
                              "stray line\n"
                              "[Имена]\n"
                              "Ряд=Первый\n"
                              "[server]\n"
                              "Name=second section is never read\n"));
  EXPECT_EQ(ini.ReadString("SERVER", "name", "-"), "oik-1");
  EXPECT_EQ(ini.ReadString("Server", "Quoted", "-"), "  spaced  ");
  EXPECT_EQ(ini.ReadString("Server", "Single", "-"), "x");
  EXPECT_EQ(ini.ReadString("Server", "Half", "-"), "\"x");
  EXPECT_EQ(ini.ReadString("имена", "РЯД", "-"), "Первый");
  EXPECT_EQ(ini.ReadString("Server", "Missing", "def"), "def");
  EXPECT_EQ(ini.ReadString("Nope", "Name", "def"), "def");
  // A missing file reads as empty and gives the default.
  EXPECT_EQ(IniFile(box.Path("absent.ini")).ReadString("Server", "Name", "def"), "def");
}

TEST(IniFile, WriteChangesOnlyItsOwnLine) {
  Sandbox box;
  IniFile ini(box.WriteCp1251("t.ini",
                              "; keep me\n"
                              "[SERVER]\n"
                              "NAME=old\n"
                              "stray line\n"
                              "Log=user\n"
                              "\n"
                              "[Other]\n"
                              "a=1\n"));
  // The matched line keeps the file's spelling of the name. A new key goes after the last key of
  // its section and before the blank line, a new section goes at the end, and every line comes out
  // with CRLF.
  ini.WriteString("server", "name", "new");
  ini.WriteString("Server", "Pas", "611");
  ini.WriteString("Новая", "Ключ", "значение");
  EXPECT_EQ(box.ReadCp1251("t.ini"),
            "; keep me\r\n"
            "[SERVER]\r\n"
            "NAME=new\r\n"
            "stray line\r\n"
            "Log=user\r\n"
            "Pas=611\r\n"
            "\r\n"
            "[Other]\r\n"
            "a=1\r\n"
            "[Новая]\r\n"
            "Ключ=значение\r\n");
  // Windows-1251 on disk.
  EXPECT_NE(box.ReadFile("t.ini").find("\xCA\xEB\xFE\xF7"), std::string::npos);
}

TEST(IniFile, EveryReadSeesTheFileAsItIsNow) {
  Sandbox box;
  IniFile ini(box.WriteCp1251("t.ini", "[A]\nb=1\n"));
  EXPECT_EQ(ini.ReadString("A", "b", "-"), "1");
  // The new content has the same size, which shows that a read sees new content even when the file
  // size does not change.
  box.WriteCp1251("t.ini", "[A]\nb=2\n");  // edited in place by another program, same size
  EXPECT_EQ(ini.ReadString("A", "b", "-"), "2");
  ini.WriteString("A", "b", "3");
  EXPECT_EQ(ini.ReadString("A", "b", "-"), "3");
  std::filesystem::remove(box.Path("t.ini"));
  // Once the file is removed, reads fall back to the default.
  EXPECT_EQ(ini.ReadString("A", "b", "-"), "-");
}

TEST(IniFile, ALineBreakInAValueCannotAddLines) {
  Sandbox box;
  IniFile ini(box.WriteCp1251("t.ini", "[Server]\nName=oik\n[Names]\n"));
  // Each CR and LF in the value becomes a space, so the text stays on the Series1 line and the
  // real [Server] Name is untouched.
  ini.WriteString("Names", "Series1", "A\r\n[Server]\r\nName=evil");
  EXPECT_EQ(ini.ReadString("Server", "Name", "-"), "oik");
  EXPECT_EQ(ini.ReadString("Names", "Series1", "-"), "A  [Server]  Name=evil");
}

TEST(IniFile, FirstWriteCreatesTheFile) {
  Sandbox box;
  IniFile ini(box.Path("new.ini"));
  ini.WriteString("A", "b", "c");
  // The new file holds only the section header and the key, each line ending in CRLF.
  EXPECT_EQ(box.ReadFile("new.ini"), "[A]\r\nb=c\r\n");
}

TEST(IniFile, FailedWriteLeavesTheOldFileWhole) {
  Sandbox box;
  std::string big(4096, 'x');
  const std::string before = "[A]\r\nb=" + big + "\r\n";
  IniFile ini(box.WriteFile("t.ini", before));
  {
    // The limit of 1000 given to disk_full is below the 4096-byte value, so writing the
    // replacement file fails with FileError.
    testing::FileSizeLimit disk_full(1000);
    EXPECT_THROW(ini.WriteString("A", "c", "d"), FileError);
  }
  // The old content stays byte for byte.
  EXPECT_EQ(box.ReadFile("t.ini"), before);
  // No temporary file is left behind.
  int files = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(box.dir())) ++files;
  EXPECT_EQ(files, 1);
  IniFile in_missing_dir(box.Path("no/such/dir/t.ini"));
  // A file in a directory that does not exist also fails with FileError.
  EXPECT_THROW(in_missing_dir.WriteString("A", "b", "c"), FileError);
}

}  // namespace
}  // namespace trelvo
