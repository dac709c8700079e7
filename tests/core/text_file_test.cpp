/*
 * Tests the code page 950 encoder and decoder and their lossless forms, which carry undecodable
 * bytes through as raw-byte characters. It also tests line splitting and the text-file helpers,
 * which write code page 950 with CRLF line ends and replace files atomically. Atomic writes are
 * checked for keeping an existing file's mode and giving new files the umask's mode. They must
 * also write through symbolic links to the target, leave no temporary file behind, and return
 * errno codes while the old content stays.
 */
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "platform/cp950.h"
#include "platform/text_file.h"
#include "support/temp_folder.h"

namespace tessivar {
namespace {

using testing::TempFolder;

// EncodeCp950 returns an optional, compared directly with the expected bytes.
TEST(Cp950, RoundTripsTraditionalChineseAndAscii) {
    EXPECT_EQ(EncodeCp950("文書檔案 A1"), std::string("\xA4\xE5\xAE\xD1\xC0\xC9\xAE\xD7 A1"));
    const std::string text = "備份專案 Backup 123 （全形）、週日";
    const std::optional<std::string> bytes = EncodeCp950(text);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(DecodeCp950(*bytes), text);
}

// On failure the encoder returns nothing and reports the first offending character whole through
// its out parameter. That is a full UTF-8 sequence, or the single byte when the input is not
// UTF-8. FirstNonCp950Char gives the same text, or an empty string when everything encodes.
TEST(Cp950, RefusesWhatItCannotHoldInsteadOfWritingQuestionMarks) {
    struct Case {
        const char* Text;
        const char* Bad;
    };
    const Case cases[] = {
        {"简化字", "简"},  // simplified form, not in code page 950
        {"music ♫ here", "♫"},
        {"emoji 😀", "😀"},
        {"\xFF\xFE broken", "\xFF"},  // not UTF-8 at all
    };
    for (const Case& c : cases) {
        std::string bad;
        EXPECT_FALSE(EncodeCp950(c.Text, &bad)) << c.Text;
        EXPECT_EQ(bad, c.Bad) << c.Text;
        EXPECT_EQ(FirstNonCp950Char(c.Text), c.Bad);
    }
    EXPECT_EQ(FirstNonCp950Char("正常文字"), "");
}

// Each byte that does not decode becomes the UTF-8 replacement character, and decoding continues
// with the next byte.
TEST(Cp950, DecodingMarksBadBytesAndGoesOn) {
    // 0xFF is no code page 950 byte; a lone lead byte at the end is cut short.
    EXPECT_EQ(DecodeCp950(std::string("a\xFF"
                                      "b",
                                      3)),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(DecodeCp950(std::string("x\xA4", 2)), "x\xEF\xBF\xBD");
}

// Decoding then encoding losslessly must return the original bytes exactly, including sequences
// that decode to other characters or do not decode at all.
TEST(Cp950Lossless, EveryByteComesBackThroughDecodeAndEncode) {
    struct Case {
        const char* Name;
        std::string Bytes;
    };
    const Case cases[] = {
        {"code page 950 text", *EncodeCp950("備份專案 Backup（全形）")},
        {"UTF-8 bytes", "\xE5\x82\x99\xE4\xBB\xBD"},  // "備份" as a UTF-8 editor saves it
        {"stray 0xFF between letters",
         "a\xFF"
         "b"},
        {"lead byte cut short at the end", "x\xA4"},
        {"lead byte before a TAB", "\xA4\tz"},
        {"lead byte before a byte that cannot follow it", "\xA4\x30"},
        {"user-defined area that does not decode", "\xFA\x40\x8E\x40\x81\x40"},
        {"user-defined area that decodes", "\xC6\xA1\xC8\xFE"},
        {"characters that encode as other bytes", "\xA2\xCC\xA2\xCE\xF9\xF9"},
        {"0x80 alone",
         "\x80"
         "a"},
        {"every byte",
         [] {
             // Pairs each byte b with 255 - b, so all 256 values appear twice, next to varied
             // neighbours.
             std::string all;
             for (int b = 0; b < 256; ++b) {
                 all.push_back(static_cast<char>(b));
                 all.push_back(static_cast<char>(255 - b));
             }
             return all;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string text = DecodeCp950Lossless(c.Bytes);
        EXPECT_EQ(EncodeCp950Lossless(text), c.Bytes);
    }
}

TEST(Cp950Lossless, GoodTextDecodesAsUsualAndBadBytesOnlyAsRawBytes) {
    const std::string good = *EncodeCp950("文書檔案 A1");
    EXPECT_EQ(DecodeCp950Lossless(good), "文書檔案 A1");
    // 0xA4 0x30 is no character: the lead byte alone is kept raw, "0" decodes as usual.
    EXPECT_EQ(DecodeCp950Lossless(std::string("\xA4"
                                              "0\xFF",
                                              3)),
              "\xF3\xB0\x82\xA4"
              "0\xF3\xB0\x83\xBF");
    // RawByteOf maps a raw-byte code point back to its byte. 0xF007F and 0xF0100 give nothing, so
    // ASCII bytes and values past 0xFF are never raw.
    EXPECT_EQ(RawByteOf(0xF00A4), 0xA4);
    EXPECT_FALSE(RawByteOf(0xF007F));
    EXPECT_FALSE(RawByteOf(0xF0100));

    // Raw bytes are not characters of code page 950: only the lossless encoder writes them.
    std::string bad;
    // The same out parameter is reused. After the lossless encoder fails, it holds only that
    // call's offending character.
    EXPECT_FALSE(EncodeCp950("a\xF3\xB0\x82\xA4", &bad));
    EXPECT_EQ(bad, "\xF3\xB0\x82\xA4");
    EXPECT_FALSE(EncodeCp950Lossless("備份简体", &bad));
    EXPECT_EQ(bad, "简");
}

// A final line end adds no empty line, empty text gives no lines, and only LF or CRLF ends a line.
TEST(TextLines, SplitsOnCrLfAndLf) {
    struct Case {
        std::string Text;
        std::vector<std::string> Lines;
    };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\rb\n", {"a\rb"}},  // a lone CR is data
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitTextLines(c.Text), c.Lines) << c.Text;
    }
}

TEST(TextFile, WritesCodePage950WithCrLfAndReadsItBack) {
    TempFolder folder;
    const std::string path = folder.File("t.txt");
    // By default every line gets CRLF; passing false leaves the last line without one. ErrorCode 0
    // means the read succeeded.
    ASSERT_TRUE(WriteTextFileLines(path, {"第一行", "second"}).Ok());
    EXPECT_EQ(folder.Read("t.txt"), *EncodeCp950("第一行\r\nsecond\r\n"));
    ASSERT_TRUE(WriteTextFileLines(path, {"x", "y"}, false).Ok());
    EXPECT_EQ(folder.Read("t.txt"), "x\r\ny");

    const TextReadResult read = ReadTextFileLines(path);
    EXPECT_EQ(read.ErrorCode, 0);
    EXPECT_EQ(read.Lines, (std::vector<std::string>{"x", "y"}));
}

TEST(TextFile, UnencodableTextLeavesTheOldFileAlone) {
    TempFolder folder;
    const std::string path = folder.File("t.txt");
    ASSERT_TRUE(WriteTextFileLines(path, {"old"}).Ok());
    // The text is checked before the file is touched, so an unencodable line keeps the previous
    // content byte for byte.
    const TextWriteResult result = WriteTextFileLines(path, {"new", "简"});
    EXPECT_EQ(result.Status, WriteStatus::Unencodable);
    EXPECT_EQ(result.Unencodable, "简");
    EXPECT_EQ(folder.Read("t.txt"), "old\r\n");
}

TEST(TextFile, AtomicWriteKeepsModeAndLeavesNoTemporaryFile) {
    TempFolder folder;
    const std::string path = folder.File("data");
    ASSERT_EQ(WriteFileAtomically(path, "one"), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    // The replacement keeps the 0600 mode. A single folder entry afterwards shows that no
    // temporary file remains.
    ASSERT_EQ(WriteFileAtomically(path, "two"), 0);
    EXPECT_EQ(folder.Read("data"), "two");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.Path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

// Restores the process's umask when the test ends.
class ScopedUmask {
public:
    // umask sets the new mask and returns the old one, which the destructor puts back. Copying is
    // deleted, so only one object restores it.
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t old_;
};

// A new file gets 0666 without the umask bits: 022 gives 0644 and 077 gives 0600.
TEST(TextFile, NewFilesGetTheModeOfTheUsersUmask) {
    const struct {
        mode_t umask;
        mode_t expected;
    } cases[] = {{022, 0644}, {077, 0600}, {002, 0664}, {027, 0640}};
    for (const auto& c : cases) {
        TempFolder folder;
        const ScopedUmask mask(c.umask);
        const std::string path = folder.File("data");
        ASSERT_EQ(WriteFileAtomically(path, "one"), 0);
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.expected) << std::oct << "umask " << c.umask;
    }
}

// A job file kept by a dotfiles manager is a link into its repository: the link stays, the
// file it points to gets the new content, and no temporary file is left beside either.
TEST(TextFile, WritingThroughASymbolicLinkReplacesItsTargetAndKeepsTheLink) {
    // The cases cover a relative link into dotfiles, an absolute link, and a dangling link whose
    // target the write must create.
    const struct {
        const char* linkText;  // relative to the link's folder, or absolute when it starts with /
        bool targetExists;
    } cases[] = {{"../dotfiles/Backup.rtm", true}, {"", true}, {"../dotfiles/new.rtm", false}};
    for (const auto& c : cases) {
        TempFolder folder;
        std::filesystem::create_directories(folder.File("app"));
        std::filesystem::create_directories(folder.File("dotfiles"));
        const std::string target = *c.linkText == '\0' ? folder.File("dotfiles/Backup.rtm")
                                                       : folder.File("app/") + c.linkText;
        if (c.targetExists) {
            std::ofstream(target) << "old";
            ::chmod(target.c_str(), 0640);
        }
        const std::string link = folder.File("app/Backup.rtm");
        ASSERT_EQ(::symlink(*c.linkText == '\0' ? target.c_str() : c.linkText, link.c_str()), 0);

        ASSERT_EQ(WriteFileAtomically(link, "new"), 0) << c.linkText;
        struct stat entry {};
        ASSERT_EQ(::lstat(link.c_str(), &entry), 0);
        EXPECT_TRUE(S_ISLNK(entry.st_mode)) << c.linkText;
        std::ifstream in(target);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
                  "new")
            << c.linkText;
        // The 0640 mode is checked only where a target existed before the write.
        if (c.targetExists) {
            ASSERT_EQ(::stat(target.c_str(), &entry), 0);
            EXPECT_EQ(entry.st_mode & 0777, 0640u) << c.linkText;
        }
        // Each folder must hold exactly one entry: the link in app, the target in dotfiles.
        for (const char* sub : {"app", "dotfiles"}) {
            int entries = 0;
            for ([[maybe_unused]] const auto& e :
                 std::filesystem::directory_iterator(folder.File(sub))) {
                ++entries;
            }
            EXPECT_EQ(entries, 1) << sub << " " << c.linkText;
        }
    }
}

TEST(TextFile, FailuresReportTheErrorAndKeepTheOldContent) {
    TempFolder folder;
    EXPECT_EQ(ReadTextFileLines(folder.File("missing")).ErrorCode, ENOENT);
    EXPECT_EQ(WriteFileAtomically(folder.File("no/such/folder"), "x"), ENOENT);
    // Root ignores folder permissions, so the permission case runs only for other users.
    if (::geteuid() != 0) {
        const std::string path = folder.File("kept");
        ASSERT_EQ(WriteFileAtomically(path, "old"), 0);
        // With the folder read and execute only, the write fails with EACCES. Write permission is
        // restored afterwards so the temporary folder can be removed.
        ASSERT_EQ(::chmod(folder.Path().c_str(), 0500), 0);
        EXPECT_EQ(WriteFileAtomically(path, "new"), EACCES);
        ::chmod(folder.Path().c_str(), 0700);
        EXPECT_EQ(folder.Read("kept"), "old");
    }
}

}  // namespace
}  // namespace tessivar
