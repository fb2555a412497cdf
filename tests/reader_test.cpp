#include "convert/reader.h"
#include "convert/state.h"
#include "examples/encoder.h"
#include "memory_run.h"
#include "plain_body.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

struct Result {
    std::string out, err, listing;
    std::int64_t left;   // DTA.size at the end
};

const std::array<std::string, 5> kCredits = {"Written by A. Writer", "", "Line three", "", "Last line"};

// Runs the reader over `db` as the driver does, capturing the console.
// `lost` bytes of the file went missing after it was found; each read
// takes at most `most` bytes.
Result convert(const std::string& db, std::int64_t lost = 0, std::size_t most = SIZE_MAX) {
    static MemoryRun run;
    run.convert(db, lost, most);
    EXPECT_TRUE(run.written());
    return {std::string(run.out()), std::string(run.err()), std::string(run.listing()), run.left()};
}

const std::string kClear = std::string(21, ' ') + "\r";

std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s.push_back(static_cast<char>(c));
    return s;
}

TEST(Reader, ShowsAndWritesTheHeader) {
    Result r = convert(ng::header("Test Notes", kCredits, 7, -2, 3));
    EXPECT_EQ(r.out,
              "I Dont Know   : 7\nI Dont Know   : -2\nMenu Count    : 3\n"
              "Database Name : Test Notes\nCredits :\n"
              "Written by A. Writer\n\nLine three\n\nLast line\n");
    EXPECT_EQ(r.listing,
              "!name : Test Notes\r\n!credits:\r\n"
              "Written by A. Writer\r\n\r\nLine three\r\n\r\nLast line\r\n");
    EXPECT_EQ(r.err, kClear);   // 378 bytes: nothing left for the body
}

TEST(Reader, ShowsAFullTitleAndNothingAfterIt) {
    std::string title(40, 'T');
    std::string db = ng::header(title, {std::string(66, 'C'), "", "", "", ""});
    Result r = convert(db);
    EXPECT_NE(r.out.find("Database Name : " + title + "\nCredits :\n" + std::string(66, 'C') + "\n\n"),
              std::string::npos);
    EXPECT_EQ(r.listing.substr(0, 50), "!name : " + title + "\r\n");
}

TEST(Reader, StoresALineFeedInTheHeaderAsCrLf) {
    Result r = convert(ng::header("Two\nlines", {"a\nb", "", "", "", ""}));
    EXPECT_EQ(r.listing, "!name : Two\r\nlines\r\n!credits:\r\na\r\nb\r\n\r\n\r\n\r\n\r\n");
    EXPECT_NE(r.out.find("Database Name : Two\nlines\n"), std::string::npos);
}

TEST(Reader, ReadsAShortHeaderAsZeros) {
    // The file stops inside the first value: the rest reads as zeros, and
    // the count, run below zero, leaves nothing for the body.
    std::string old = "NG" + std::string(2000, 'x');
    convert(ng::header("Old title", kCredits) + ng::body(old));   // Output now holds old text
    Result r = convert(bytes({'N', 'G', 5}));
    EXPECT_EQ(r.out,
              "I Dont Know   : 5\nI Dont Know   : 0\nMenu Count    : 0\n"
              "Database Name : \nCredits :\n\n\n\n\n\n");
    EXPECT_EQ(r.listing, "!name : \r\n!credits:\r\n\r\n\r\n\r\n\r\n\r\n");
    EXPECT_EQ(r.err, kClear);
}

TEST(Reader, DecodesAFileWithoutTheSignatureFromItsThirdByte) {
    Result r = convert("XY" + ng::body("plain text\nmore\n"));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.listing, "plain text\r\nmore\r\n");
    EXPECT_EQ(r.err, "5 \r0 \r" + kClear);
}

TEST(Reader, AOneByteFileGivesNothing) {
    Result r = convert("N");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.listing, "");
    EXPECT_EQ(r.err, kClear);
}

// The body's tests run with every scan this build has.
class Body : public ::testing::TestWithParam<Scanner> {
protected:
    void SetUp() override {
        if (!use_scanner(GetParam())) GTEST_SKIP() << "not in this build";
    }
    void TearDown() override {
        for (Scanner s : {Scanner::SSE2, Scanner::BYTE})
            if (use_scanner(s)) break;
    }
};

std::string scan_name(const ::testing::TestParamInfo<Scanner>& i) {
    static const char* const names[] = {"Byte", "Sse2"};
    return names[static_cast<int>(i.param)];
}

INSTANTIATE_TEST_SUITE_P(EveryScan, Body,
                         ::testing::Values(Scanner::BYTE, Scanner::SSE2), scan_name);

// Body bytes after a full header, and the listing lines they give.
TEST_P(Body, DecodesTheBody) {
    const struct {
        const char* what;
        std::string body;
        std::string lines;      // listing after the header, CR LF ends
        std::string progress;   // before the clearing text
    } cases[] = {
        {"0x00 and 0x1A end lines", bytes({0x5B, 0x00, 0x58, 0x1A}), "A\r\nB\r\n", "2 \r0 \r"},
        {"two ends give an empty line", bytes({0x1A, 0x1A}), "\r\n\r\n", "1 \r0 \r"},
        {"space run of 0x3A", bytes({0xE5, 0x3A, 0x5B, 0x1A}), std::string(32, ' ') + "A\r\n", "0 \r"},
        {"space run of 0x1A", bytes({0xE5, 0x1A, 0x5B, 0x1A}), "A\r\n", "0 \r"},
        {"space run of 0x00", bytes({0xE5, 0x00, 0x5B, 0x1A}), std::string(26, ' ') + "A\r\n", "0 \r"},
        {"space run of 0x05", bytes({0xE5, 0x05, 0x1A}), std::string(31, ' ') + "\r\n", "0 \r"},
        {"space run of 0xE5", bytes({0xE5, 0xE5, 0x1A}), std::string(255, ' ') + "\r\n", "0 \r"},
        {"space run at the end", bytes({0x5B, 0x1A, 0xE5}), "A\r\n", "1 \r"},
        {"dropped values", bytes({0x13, 0x05, 0x10, 0x12, 0x16, 0x01, 0x1F, 0x5B, 0x1A}), "A\r\n", "0 \r"},
        {"0x13 starts no space run", bytes({0x13, 0x3A, 0x1A}), " \r\n", "0 \r"},
        {"0x41 is '['", bytes({0x41, 0x5B, 0x5A, 0x7A, 0x1A}), "[A@`\r\n", "0 \r"},
        {"0x9F and 0xD7", bytes({0x9F, 0xD7, 0xFF, 0x1A}), "\x85\xCD\xE5\r\n", "0 \r"},
        {"text after the last end", bytes({0x5B, 0x1A, 0x58, 0x59}), "A\r\nBC\r\n", "2 \r"},
        {"no line end at all", bytes({0x5B, 0x58}), "AB\r\n", ""},
    };
    const std::string head = ng::header("T", kCredits);
    Result h = convert(head);
    for (const auto& c : cases) {
        Result r = convert(head + c.body);
        EXPECT_EQ(r.listing, h.listing + c.lines) << c.what;
        EXPECT_EQ(r.err, c.progress + kClear) << c.what;
        EXPECT_EQ(r.out, h.out) << c.what;
    }
}

// Every code beside the bytes next to its value, at every place in two
// blocks and the bytes after them: a scan that reads many bytes at once
// must still see each one alone.  Held to the plain reading, count and
// progress too.
TEST_P(Body, DecodesEveryCodeWhereverItFalls) {
    const int neighbours[] = {0x20, 0x3A, 0xE4, 0xE6, 0xFF, 0x7F, 0x80, 0x1B, 0x19};
    const std::string codes[] = {bytes({0x00}), bytes({0x1A}), bytes({0xE5, 0x3A}), bytes({0x05}),
                                 bytes({0x13}), bytes({0xE5, 0xE5}), bytes({0xE5, 0x00}), bytes({0xE5, 0x1A})};
    std::string body;
    for (int n : neighbours)
        for (const std::string& code : codes)
            for (int at = 0; at < 140; at += at < 10 || at > 120 || at % 8 == 7 || at % 8 == 0 ? 1 : 3)
                body += std::string(static_cast<std::size_t>(at), '\x5B') + static_cast<char>(n) + code +
                        static_cast<char>(n) + std::string(9, '\x58') + '\x1A';
    const PlainBody want = plain_body(body, static_cast<std::int64_t>(body.size()));
    Result r = convert("--" + body);
    EXPECT_TRUE(r.listing == want.listing) << "the listing differs from the plain reading";
    EXPECT_TRUE(r.err == want.progress) << "the progress differs from the plain reading";
    EXPECT_EQ(r.left, want.left);
}

// Blocks that hold little or nothing but non-characters, every kind
// beside every other, back to back: each one's stores follow the last
// one's, however many a block holds.  Held to the plain reading.
TEST_P(Body, DecodesBlocksDenseWithCodes) {
    const std::string codes[] = {bytes({0x00}),       bytes({0x1A}),       bytes({0x05}),       bytes({0x13}),
                                 bytes({0x01}),       bytes({0xE5, 0x3A}), bytes({0xE5, 0xE5}), bytes({0xE5, 0x1A}),
                                 bytes({0xE5, 0x00}), bytes({0xE5, 0x19})};
    std::string body;
    std::uint32_t r = 12345;
    for (unsigned density : {1000u, 970u, 750u, 300u})   // of 1000 places, those that start a code
        for (int k = 0; k < 2000; ++k) {
            r = r * 1103515245u + 12345u;
            const unsigned pick = r >> 16;
            body += pick % 1000 < density ? codes[pick / 1000 % 10] : std::string(1, static_cast<char>(0x3B + pick % 90));
        }
    const PlainBody want = plain_body(body, static_cast<std::int64_t>(body.size()));
    Result r1 = convert("--" + body);
    EXPECT_TRUE(r1.listing == want.listing) << "the listing differs from the plain reading";
    EXPECT_TRUE(r1.err == want.progress) << "the progress differs from the plain reading";
    EXPECT_EQ(r1.left, want.left);
}

// Every byte value at every place of a block and the bytes after it.
TEST_P(Body, DecodesEveryByteAtEveryPlace) {
    std::string body;
    for (int b = 0; b < 256; ++b)
        for (std::size_t at = 0; at < 68; ++at)
            body += std::string(at, '\x5B') + static_cast<char>(b) + std::string(67 - at, '\x58') + '\x1A';
    const PlainBody want = plain_body(body, static_cast<std::int64_t>(body.size()));
    Result r = convert("--" + body);
    EXPECT_TRUE(r.listing == want.listing) << "the listing differs from the plain reading";
    EXPECT_TRUE(r.err == want.progress) << "the progress differs from the plain reading";
}

// Reads that end anywhere, a space run's code last among them or not, give
// what one read of the whole file gives.
TEST_P(Body, DecodesTheSameWhereverAReadEnds) {
    std::string body;
    for (int i = 0; i < 40; ++i)
        body += std::string(static_cast<std::size_t>(i * 7 % 61), '\x5B') + bytes({0xE5, 0x3A + i, 0x1A}) +
                std::string(static_cast<std::size_t>(i * 13 % 150), '\x58') + bytes({0xE5}) + '\x00';
    const PlainBody want = plain_body(body, static_cast<std::int64_t>(body.size()));
    for (std::size_t most : {1, 2, 3, 63, 64, 65, 127, 128, 129, 130, 131, 200, 257, 1000, 4099}) {
        Result r = convert("--" + body, 0, most);
        EXPECT_TRUE(r.listing == want.listing) << "reads of " << most;
        EXPECT_TRUE(r.err == want.progress) << "reads of " << most;
    }
}

// The progress count keeps its text across every power of ten, every
// thousand, 10^8, where the digits kept from line to line carry into the
// head, and 10^11, above which the block scan keeps no thousands.
TEST_P(Body, ShowsEachCountAsPrintfWould) {
    std::string body;
    for (int i = 0; i < 300; ++i) body += std::string(static_cast<std::size_t>(i % 37), '\x5B') + '\x1A';
    for (std::int64_t start : {std::int64_t{9}, std::int64_t{1000}, std::int64_t{5000}, std::int64_t{100000000} + 250,
                               std::int64_t{1000000000}, std::int64_t{100000000000} + 250,
                               std::int64_t{123456789012345}}) {
        std::int64_t lost = start - static_cast<std::int64_t>(body.size());
        Result r = convert("--" + body, lost);
        std::string want;
        std::int64_t count = start;
        for (int i = 0; i < 300 && count > 0; ++i) {
            count -= i % 37 + 1;
            if (count < 0) break;
            char text[32];
            std::snprintf(text, sizeof text, "%lld \r", static_cast<long long>(count));
            want += text;
        }
        EXPECT_EQ(r.err, want + kClear) << start;
    }
}

// A line end at every byte, over nine thousands of counts, from eight
// counts at the start: the blocks meet the thousands at every offset, a
// line end at each of their places.  Held to the plain reading.
TEST_P(Body, ShowsTheCountOfALineEndAtEveryByte) {
    for (std::size_t size = 9000; size < 9008; ++size) {
        const std::string body(size, '\x1A');
        const PlainBody want = plain_body(body, static_cast<std::int64_t>(size));
        Result r = convert("--" + body);
        EXPECT_TRUE(r.err == want.progress) << size << " line ends";
    }
}

TEST_P(Body, EncodedTextComesBackWhole) {
    std::string text = "\xC9\xCD\xCD\xBB\n    indented   line\n\n" + std::string(600, ' ') + "far\nend\n";
    std::string want;
    for (char c : text) want += c == '\n' ? std::string("\r\n") : std::string(1, c);
    Result r = convert("--" + ng::body(text));
    EXPECT_EQ(r.listing, want);
}

TEST_P(Body, WritesALongLineWhole) {
    std::string line;
    for (int i = 0; line.size() < 3 * OUTPUT_SIZE + 17; ++i) line += "word" + std::to_string(i) + "     ";
    Result r = convert("--" + ng::body(line + "\n" + line));
    EXPECT_EQ(r.listing, line + "\r\n" + line + "\r\n");
}

TEST_P(Body, StopsWhereAShrunkenFileEndsAndKeepsWhatItDecoded) {
    Result r = convert("--" + ng::body("whole\npart"), 500);
    EXPECT_EQ(r.listing, "whole\r\npart\r\n");
    EXPECT_EQ(r.err, "504 \r" + kClear);
    EXPECT_EQ(r.left, 500);

    Result whole = convert("--" + ng::body("whole\n"));
    EXPECT_LE(whole.left, 0);
}

// A count that ends at a space run's code (a file that grew after it was
// found): the run's count is the next byte all the same, and decoding
// stops there, with more bytes at hand in the same read, at any place in
// a block or past the blocks.
TEST_P(Body, TakesARunsCountPastTheCountsEndAndStops) {
    for (std::size_t before : {0, 1, 62, 63, 64, 100, 190, 300}) {
        std::string body = ng::body(std::string(before, 'a')) + bytes({0xE5, 5 ^ 0x1A}) + ng::body("after\n");
        body += std::string(300, '\x5B');
        const std::int64_t count = static_cast<std::int64_t>(before) + 1;
        Result r = convert("--" + body, count - static_cast<std::int64_t>(body.size()));
        EXPECT_EQ(r.listing, std::string(before, 'a') + "     \r\n") << before;
        EXPECT_EQ(r.err, kClear) << before;
        EXPECT_EQ(r.left, -1) << before;
    }
}

TEST_P(Body, EndsALastLineThatFilledTheBufferExactly) {
    for (std::size_t n : {OUTPUT_SIZE, 2 * OUTPUT_SIZE}) {
        std::string line(n, 'x');
        Result r = convert("--" + ng::body(line));
        EXPECT_EQ(r.listing, line + "\r\n") << n;
    }
}

}  // namespace
