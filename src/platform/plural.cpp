/*
 * Reads a gettext plural rule and works out which form a count takes. fromHeader finds the rule's
 * line in a catalogue header and parse runs the Parser over it, a recursive descent that appends
 * nodes to one flat vector and passes their indexes around, with -1 for failure. Operands are
 * stored before the node that uses them, so the root is the last node. index starts there,
 * evaluate recurses through the operands, and the result is held within the count of forms.
 */
#include "platform/plural.hpp"

namespace platform {

namespace {

using Node = PluralRule::Node;
using Op = PluralRule::Op;

// Parentheses, "!" and "?:" nested deeper than this are no language's rule.
constexpr int maxDepth = 32;

// Reads a rule, "nplurals=N; plural=EXPRESSION;" as msgfmt checks it: the count of forms, and the
// expression into nodes, operands before the node that uses them.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  // The whole rule, the expression up to an optional ";" and the end; false with `error` set
  // otherwise.
  bool rule(int& forms, std::vector<Node>& nodes, std::string& error) {
    if (!take("nplurals=")) {
      error = "the plural rule does not start with nplurals=";
      return false;
    }
    // number() tests its bound only before taking another digit, so 1000 still comes back as a
    // value (100 is not beyond 100) and the range test below has to refuse it.
    const std::optional<std::uint64_t> count = number(100);
    if (!count || *count < 1 || *count > 100) {
      error = "the plural rule's nplurals is not a count of forms";
      return false;
    }
    forms = static_cast<int>(*count);
    if (!take(";") || !take("plural=")) {
      error = "the plural rule has no plural= after its nplurals";
      return false;
    }
    nodes_ = &nodes;
    // On success this is the index of the last node added, which is where index() starts
    // evaluating.
    const int root = choice(0);
    skipSpace();
    if (root >= 0 && at_ < text_.size() && text_[at_] == ';') ++at_;
    skipSpace();
    if (root < 0 || at_ != text_.size()) {
      error = error_.empty() ? "the plural rule goes on past its end" : error_;
      return false;
    }
    return true;
  }

 private:
  void skipSpace() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n')) ++at_;
  }
  bool take(std::string_view token) {
    skipSpace();
    if (text_.substr(at_, token.size()) != token) return false;
    at_ += token.size();
    return true;
  }
  // The number written here; nothing when no digit is, or when a digit follows a value already
  // beyond `largest` (which keeps it far from overflowing).
  std::optional<std::uint64_t> number(std::uint64_t largest) {
    std::uint64_t value = 0;
    const std::size_t start = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
      if (value > largest) return std::nullopt;
      value = value * 10 + static_cast<std::uint64_t>(text_[at_++] - '0');
    }
    if (at_ == start) return std::nullopt;
    return value;
  }
  // Keeps the first message, the one nearest the cause, while the -1 travels up through the
  // callers.
  int fail(const char* why) {
    if (error_.empty()) error_ = why;
    return -1;
  }
  int add(Node node) {
    // This also bounds the recursion of evaluate(): a long n+n+n chain nests to the left without
    // adding to the parser's depth.
    if (nodes_->size() >= PluralRule::maxNodes) return fail("the plural rule is too long");
    nodes_->push_back(node);
    return static_cast<int>(nodes_->size()) - 1;
  }

  // Both branches recurse into choice, so "a ? 0 : b ? 1 : 2" groups to the right. Each further ?:
  // in such a chain counts as one level of depth.
  int choice(int depth) {
    if (depth > maxDepth) return fail("the plural rule nests too deep");
    const int test = either(depth);
    if (test < 0 || !take("?")) return test;
    const int yes = choice(depth + 1);
    if (yes < 0) return -1;
    if (!take(":")) return fail("the plural rule has a ? without its :");
    const int no = choice(depth + 1);
    return no < 0 ? -1 : add({Op::choose, 0, test, yes, no});
  }

  // One level of left-associative binary operators: `next` reads an operand.
  template <typename Next>
  int binary(int depth, std::initializer_list<std::pair<std::string_view, Op>> ops, Next next) {
    // The node just made becomes the left operand of the next. "n-1-2" gives n at 0, 1 at 1, their
    // difference at 2, then 2 at 3 and the root at 4 with operands 2 and 3.
    int left = next(depth);
    while (left >= 0) {
      bool found = false;
      for (const auto& [token, op] : ops) {
        // The longer tokens come first in each list, so "<=" is never read as "<".
        if (!take(token)) continue;
        const int right = next(depth);
        left = right < 0 ? -1 : add({op, 0, left, right});
        found = true;
        break;
      }
      if (!found) break;
    }
    return left;
  }

  // From here down to unary each level binds tighter than the one before, as in C. In "n%10==1 &&
  // n%100!=11" both remainders are taken first, then the comparisons: 21 gives 1, 11 gives 0.
  int either(int depth) {
    return binary(depth, {{"||", Op::either}}, [this](int d) { return both(d); });
  }
  int both(int depth) {
    return binary(depth, {{"&&", Op::both}}, [this](int d) { return equality(d); });
  }
  int equality(int depth) {
    return binary(depth, {{"==", Op::equal}, {"!=", Op::notEqual}}, [this](int d) { return relation(d); });
  }
  int relation(int depth) {
    return binary(depth, {{"<=", Op::lessEqual}, {">=", Op::greaterEqual}, {"<", Op::less}, {">", Op::greater}},
                  [this](int d) { return sum(d); });
  }
  int sum(int depth) {
    return binary(depth, {{"+", Op::add}, {"-", Op::subtract}}, [this](int d) { return product(d); });
  }
  int product(int depth) {
    return binary(depth, {{"*", Op::multiply}, {"/", Op::divide}, {"%", Op::modulo}},
                  [this](int d) { return unary(d); });
  }
  int unary(int depth) {
    if (depth > maxDepth) return fail("the plural rule nests too deep");
    skipSpace();
    // "!" alone: "!=" belongs to the equality above and never starts an operand.
    if (at_ < text_.size() && text_[at_] == '!' && text_.substr(at_, 2) != "!=") {
      ++at_;
      const int operand = unary(depth + 1);
      return operand < 0 ? -1 : add({Op::negate, 0, operand});
    }
    return primary(depth);
  }
  int primary(int depth) {
    skipSpace();
    if (at_ >= text_.size()) return fail("the plural rule ends too soon");
    const char c = text_[at_];
    if (c == 'n') {
      ++at_;
      return add({Op::n});
    }
    if (c >= '0' && c <= '9') {
      const std::optional<std::uint64_t> value = number(1'000'000'000);
      // A digit was seen, so an empty result can only mean too large. Up to 10000000009 gets
      // through, well within 64 bits.
      return value ? add({Op::number, *value}) : fail("the plural rule has a number too large");
    }
    if (c == '(') {
      ++at_;
      const int inner = choice(depth + 1);
      if (inner < 0) return -1;
      // Parentheses add no node; the inner root stands for them.
      return take(")") ? inner : fail("the plural rule has a ( without its )");
    }
    return fail("the plural rule has a character it cannot read");
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::vector<Node>* nodes_ = nullptr;
  std::string error_;
};

}  // namespace

// The rule n != 1: nodes 0 and 1 are the operands and node 2 the root, so 1 evaluates to 0 and any
// other count, 0 included, to 1.
PluralRule::PluralRule() : nodes_{{Op::n}, {Op::number, 1}, {Op::notEqual, 0, 0, 1}} {}

std::optional<PluralRule> PluralRule::parse(std::string_view rule, std::string& error) {
  PluralRule out;
  // The default rule's nodes must go first, since the parser appends and its indexes count from
  // the vector's start.
  out.nodes_.clear();
  if (!Parser(rule).rule(out.forms_, out.nodes_, error)) return std::nullopt;
  return out;
}

std::optional<PluralRule> PluralRule::fromHeader(std::string_view header, std::string& error) {
  constexpr std::string_view name = "Plural-Forms:";
  for (std::size_t at = 0; at < header.size();) {
    const std::size_t end = std::min(header.find('\n', at), header.size());
    const std::string_view line = header.substr(at, end - at);
    // The name must open the line, and the first such line decides, even when its rule fails to
    // parse. With none, the default rule is returned and `error` is left alone.
    if (line.substr(0, name.size()) == name) return parse(line.substr(name.size()), error);
    at = end + 1;
  }
  return PluralRule();
}

int PluralRule::index(std::uint64_t n) const {
  // Compared while still unsigned, so a huge wrapped result picks the last form instead of turning
  // negative in the cast: with 3 forms, 5 gives 2.
  const std::uint64_t form = evaluate(static_cast<int>(nodes_.size()) - 1, n);
  return form >= static_cast<std::uint64_t>(forms_) ? forms_ - 1 : static_cast<int>(form);
}

std::uint64_t PluralRule::evaluate(int at, std::uint64_t n) const {
  const Node& node = nodes_[static_cast<std::size_t>(at)];
  auto operand = [&](int which) { return evaluate(which, n); };
  // Operations that read fewer than two operands, or may leave one unread, return from this
  // switch; the code after it evaluates both.
  switch (node.op) {
    case Op::number:
      return node.value;
    case Op::n:
      return n;
    case Op::negate:
      return operand(node.a) == 0 ? 1 : 0;
    case Op::both:
      return operand(node.a) != 0 && operand(node.b) != 0 ? 1 : 0;
    case Op::either:
      return operand(node.a) != 0 || operand(node.b) != 0 ? 1 : 0;
    case Op::choose:
      return operand(node.a) != 0 ? operand(node.b) : operand(node.c);
    default:
      break;
  }
  const std::uint64_t a = operand(node.a);
  const std::uint64_t b = operand(node.b);
  switch (node.op) {
    case Op::multiply:
      return a * b;
    // Unsigned, as gettext evaluates; a division by zero is form 0, never a fault.
    case Op::divide:
      return b == 0 ? 0 : a / b;
    case Op::modulo:
      return b == 0 ? 0 : a % b;
    case Op::add:
      return a + b;
    // Wraps below zero: n - 2 for n = 1 is the largest 64-bit value, so "n-2<5" is false there.
    case Op::subtract:
      return a - b;
    case Op::less:
      return a < b ? 1 : 0;
    case Op::lessEqual:
      return a <= b ? 1 : 0;
    case Op::greater:
      return a > b ? 1 : 0;
    case Op::greaterEqual:
      return a >= b ? 1 : 0;
    case Op::equal:
      return a == b ? 1 : 0;
    case Op::notEqual:
      return a != b ? 1 : 0;
    default:
      return 0;
  }
}

}  // namespace platform
