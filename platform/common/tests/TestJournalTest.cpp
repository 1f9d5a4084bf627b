/*
 * Tests the journal that records events as tab-separated lines. FormatLine turns a list of fields
 * into one line, escaping tabs, line breaks and backslashes, and Write appends that line to the
 * file named by TOLVENDRIK_TEST_JOURNAL. The file tests share a per-process temporary folder that
 * SetUp creates and TearDown removes, along with the variable, so no test leaves the variable set
 * for the next one.
 */
#include "platform/common/TestJournal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

using platform::TestJournal;

TEST(TestJournalFormat, SeparatesFieldsByTabsAndEscapesThem)
{
    EXPECT_EQ(TestJournal::FormatLine({"quit"}), "quit\n");
    EXPECT_EQ(TestJournal::FormatLine({"shown", "557", "223"}), "shown\t557\t223\n");
    EXPECT_EQ(TestJournal::FormatLine({"messagebox", "64", "Tolvendrik Launcher",
                                       "Tolvendrik Launcher must be in the same folder with WoW.exe"}),
              "messagebox\t64\tTolvendrik Launcher\tTolvendrik Launcher must be in the same folder with WoW.exe\n");
    // An empty last field still keeps its tab, so a reader counts the same number of fields.
    EXPECT_EQ(TestJournal::FormatLine({"caption", ""}), "caption\t\n");
    // A field must never split the line or shift the fields after it.
    EXPECT_EQ(TestJournal::FormatLine({"messagebox", "16", "a\tb", "line 1\nline 2\r\nC:\\x"}),
              "messagebox\t16\ta\\tb\tline 1\\nline 2\\r\\nC:\\\\x\n");
}

class TestJournalFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the folder name gives test runs in separate processes separate
        // folders.
        folder_ = std::filesystem::temp_directory_path() / ("tolv-journal-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        path_ = folder_ / "journal.txt";
    }
    void TearDown() override
    {
        ::unsetenv("TOLVENDRIK_TEST_JOURNAL");
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }
    std::string Contents() const
    {
        std::ifstream in(path_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path folder_;
    std::filesystem::path path_;
};

TEST_F(TestJournalFile, AppendsWholeLinesToTheNamedFile)
{
    {
        // A line already in the file must survive, which shows that Write appends rather than
        // truncating.
        std::ofstream earlier(path_);
        earlier << "title\tWorld of Warcraft\n";
    }
    ::setenv("TOLVENDRIK_TEST_JOURNAL", path_.c_str(), 1);
    TestJournal::Write({"caption", "Tolvendrik 3.3.5.12340"});
    TestJournal::Write({"quit"});
    EXPECT_EQ(Contents(), "title\tWorld of Warcraft\ncaption\tTolvendrik 3.3.5.12340\nquit\n");
}

TEST_F(TestJournalFile, WritesNothingWithoutTheVariable)
{
    ::unsetenv("TOLVENDRIK_TEST_JOURNAL");
    TestJournal::Write({"quit"});
    ::setenv("TOLVENDRIK_TEST_JOURNAL", "", 1);
    TestJournal::Write({"quit"});
    EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(TestJournalFile, AnUnwritablePathIsIgnored)
{
    // The parent folder does not exist. Write must neither create it nor let the failure escape
    // the call.
    const std::filesystem::path inMissingFolder = folder_ / "missing" / "journal.txt";
    ::setenv("TOLVENDRIK_TEST_JOURNAL", inMissingFolder.c_str(), 1);
    TestJournal::Write({"quit"});
    EXPECT_FALSE(std::filesystem::exists(inMissingFolder));
}

}  // namespace
