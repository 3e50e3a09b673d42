/*
 * Pins down how text is made fit for messages: printable turns control bytes, broken UTF-8 and the
 * byte-order mark into visible \x escapes, and shortened cuts long values and adds their full
 * length in bytes.
 */
#include "launcher/escape.hpp"

#include <gtest/gtest.h>

namespace launcher {
namespace {

TEST(Printable, EscapesControlBytesAndBrokenUtf8AndKeepsTheRest) {
  struct Case {
    const char* raw;
    const char* shown;
  };
  for (const Case& c : {
           Case{"plain text 1.5", "plain text 1.5"},
           Case{"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\xa6\x8a", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\xa6\x8a"},
           Case{"bell\a tab\t cr\r esc\x1b del\x7f", "bell\\x07 tab\\x09 cr\\x0d esc\\x1b del\\x7f"},
           Case{"\xff\xfe", "\\xff\\xfe"}, Case{"cut \xe2\x82", "cut \\xe2\\x82"},  // a sequence that stops short
           Case{"long \xc0\xaf", "long \\xc0\\xaf"},                                // an overlong '/'
           Case{"half \xed\xa0\x80", "half \\xed\\xa0\\x80"},                       // a surrogate
           Case{"past \xf4\x90\x80\x80", "past \\xf4\\x90\\x80\\x80"}, Case{"lone \x80 byte", "lone \\x80 byte"},
           Case{"a\\x07", "a\\\\x07"},                       // a typed backslash stays told apart from an escape
           Case{"\xef\xbb\xbfwait", "\\xef\\xbb\\xbfwait"},  // the byte-order mark shows as nothing
       }) {
    EXPECT_EQ(printable(c.raw), c.shown) << c.shown;
  }
  // The length is given because a plain C string would end at the zero byte and the test would see
  // "nul" alone.
  EXPECT_EQ(printable(std::string("nul\0!", 5)), "nul\\x00!");
}

// Up to 60 bytes stay whole. With 59 letters and a two-byte character, a cut at 60 would split the
// character, so it falls back to 59. The count in brackets is that of the whole value, and control
// bytes are not escaped here.
TEST(Shortened, CutsALongValueAtACharactersEdgeAndSaysHowLongItWas) {
  struct Case {
    std::string value;
    std::string shown;
  };
  const std::string sixty(60, 'a');
  for (const Case& c : {
           Case{sixty, sixty},
           Case{sixty + "b", sixty + "... (61 bytes)"},
           Case{std::string(59, 'a') + "\xc3\xa9z", std::string(59, 'a') + "... (62 bytes)"},  // no half of an e-acute
           Case{std::string(58, 'a') + "\xe2\x82\xac", std::string(58, 'a') + "... (61 bytes)"},
           Case{std::string(1 << 20, '\x07'), std::string(60, '\x07') + "... (1048576 bytes)"},
       }) {
    EXPECT_EQ(shortened(c.value), c.shown) << c.shown;
  }
  // The second argument replaces the limit of 60.
  EXPECT_EQ(shortened("abcdef", 3), "abc... (6 bytes)");
}

}  // namespace
}  // namespace launcher
