#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A catalogue's rule for which plural form a number takes: the `Plural-Forms` line of its header,
// "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);", a C
// expression in n as gettext reads it. A translator adds a language without touching the code.
class PluralRule {
 public:
  // English's: "nplurals=2; plural=(n != 1);".
  PluralRule();

  // The rule of a catalogue's header (the whole header, one field a line); English's when the
  // header names none. Nothing when the line is there but cannot be read, with the reason in
  // `error`: such a catalogue is damaged.
  static std::optional<PluralRule> fromHeader(std::string_view header, std::string& error);
  // The rule from its own text ("nplurals=...; plural=...;").
  static std::optional<PluralRule> parse(std::string_view rule, std::string& error);

  int forms() const { return forms_; }
  // The form for `n`, counted from 0; a value beyond the forms the rule declares is its last.
  int index(std::uint64_t n) const;

  // Rules longer than this are no language's (the longest real ones have some 40 parts), and a
  // bound keeps reading and evaluating them shallow.
  static constexpr std::size_t maxNodes = 256;

  enum class Op : std::uint8_t {
    number,
    n,
    negate,
    multiply,
    divide,
    modulo,
    add,
    subtract,
    less,
    lessEqual,
    greater,
    greaterEqual,
    equal,
    notEqual,
    both,
    either,
    choose
  };
  struct Node {
    Op op;
    std::uint64_t value = 0;     // a number's
    int a = -1, b = -1, c = -1;  // operands, by index
  };

 private:
  std::uint64_t evaluate(int node, std::uint64_t n) const;
  int forms_ = 2;
  std::vector<Node> nodes_;  // the expression; its root is the last
};

}  // namespace platform
