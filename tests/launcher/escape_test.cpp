/*
 * Checks how printable() makes text fit to show: valid UTF-8 passes unchanged, while control bytes
 * and broken sequences become \x and two hex digits per byte.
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
           Case{"a\\x07", "a\\\\x07"},  // a typed backslash stays told apart from an escape
       }) {
    // The expected text doubles as the failure message, because the raw bytes might upset a
    // terminal.
    EXPECT_EQ(printable(c.raw), c.shown) << c.shown;
  }
  // The length is given because a plain C string would end at the zero byte, after three of the
  // five characters.
  EXPECT_EQ(printable(std::string("nul\0!", 5)), "nul\\x00!");
}

}  // namespace
}  // namespace launcher
