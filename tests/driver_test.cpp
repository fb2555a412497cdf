// What the driver says when a conversion stops, run on databases in memory:
// a read that fails, a file that ends before its size, a listing that
// cannot be written.
#include "convert/driver.h"
#include "convert/state.h"
#include "examples/encoder.h"
#include "failing_reads.h"
#include "memory_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Outcome {
    bool converted;
    std::string messages;   // the lines of standard error that begin "nglist:"
};

// Converts `db`, `lost` bytes short of the size it was found with; reads
// past its bytes fail with `fault` where set; the listing has `room` bytes.
Outcome convert(const std::string& db, std::int64_t lost, int fault, std::size_t room) {
    std::vector<char> out(65536), err(65536), listing(room);
    MemoryFile o(out.data(), out.size()), e(err.data(), err.size()), l(listing.data(), listing.size());
    MemoryFile in(const_cast<char*>(db.data()), db.size());
    FailingReads failing(in.through(), fault ? db.size() : UINT64_MAX, fault);
    dos::std_output.attach(o.through(), false);
    dos::std_error.attach(e.through(), false);
    // Drive Q: is none of the host's: messages name these paths as they are.
    std::strcpy(Path, "Q:\\DB\\");
    std::strcpy(OPath, "Q:\\WORK\\");
    std::strcpy(DTA.name, "TOOLS.NG");
    DTA.size = static_cast<std::int64_t>(db.size()) + lost;
    fp.open(failing.through(), static_cast<std::int64_t>(db.size()));
    ot.attach(l.through(), true);
    Outcome r{convert_opened(), ""};
    dos::std_error.flush();
    std::string text(err.data(), e.at);
    for (std::size_t at = text.find("nglist:"); at != std::string::npos; at = text.find("nglist:", at + 1))
        r.messages += text.substr(at, text.find('\n', at) + 1 - at);
    return r;
}

TEST(Driver, SaysWhatStoppedAConversion) {
    const std::string db = ng::header("Notes", {"", "", "", "", ""}) + ng::body(std::string(2000, 'x') + "\n");
    const std::string failed = "nglist: cannot read Q:\\DB\\TOOLS.NG: " + std::string(dos::error_text(EIO)) + "\n";
    const std::string early = "nglist: cannot read Q:\\DB\\TOOLS.NG: file ended early\n";
    struct Case {
        const char* what;
        std::size_t kept;   // bytes of the database there are to read
        std::int64_t lost;
        int fault;
        std::size_t room;
        bool converted;
        std::string said;
    } cases[] = {
        {"whole", db.size(), 0, 0, 65536, true, ""},
        {"a read that fails", db.size(), 100, EIO, 65536, false, failed},
        {"a file that ends early", db.size(), 100, 0, 65536, false, early},
        // Where the header is all there is to the file's size.
        {"a read that fails in the header", 10, 368, EIO, 65536, false, failed},
        {"a file that ends in its header", 10, 368, 0, 65536, false, early},
        {"a full listing", db.size(), 0, 0, 500, false,
         "nglist: cannot write Q:\\WORK\\TOOLS.TXT: " + std::string(dos::error_text(ENOSPC)) + "\n"},
    };
    for (const Case& c : cases) {
        Outcome r = convert(db.substr(0, c.kept), c.lost, c.fault, c.room);
        EXPECT_EQ(r.converted, c.converted) << c.what;
        EXPECT_EQ(r.messages, c.said) << c.what;
    }
}

}  // namespace
