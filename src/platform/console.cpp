#include "platform/console.hpp"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace platform {

void Console::print(const std::string& line) {
  lines_.push(line);
  if (!quiet_) {
    // Unbuffered by hand: a line is out before anything that may follow it goes wrong.
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
  observers_.emit(line);
}

namespace {

bool isName(const std::string& key) {
  if (key.empty() || std::isdigit(static_cast<unsigned char>(key[0]))) return false;
  for (char c : key)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

std::string quoted(const std::string& s) {
  return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string scalar(const nlohmann::json& value) {
  if (value.is_number_float()) {
    const double d = value.get<double>();
    // Whole numbers read as whole numbers, as a table's numbers do.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
    if (!std::isfinite(d)) return std::isnan(d) ? "nan" : (d > 0 ? "inf" : "-inf");
  }
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void render(const nlohmann::json& value, int depth, std::string& out) {
  const bool table = value.is_object() || value.is_array();
  if (!table) {
    out += scalar(value);
    return;
  }
  if (value.empty()) {
    out += "{}";
    return;
  }
  const std::string inner(static_cast<std::size_t>(depth + 1) * 2, ' ');
  out += "{\n";
  bool first = true;
  // Appended piece by piece: GCC 12 at -O3 warns falsely on `"[" + std::string` here.
  auto entry = [&](bool bracketed, const std::string& key, const nlohmann::json& v) {
    if (!first) out += ",\n";
    first = false;
    out += inner;
    if (bracketed) out += '[';
    out += key;
    if (bracketed) out += ']';
    out += " = ";
    render(v, depth + 1, out);
  };
  if (value.is_object()) {
    // Objects keep their keys sorted already.
    for (auto it = value.begin(); it != value.end(); ++it) {
      const bool name = isName(it.key());
      entry(!name, name ? it.key() : quoted(it.key()), it.value());
    }
  } else {
    for (std::size_t i = 0; i < value.size(); ++i) entry(true, std::to_string(i + 1), value[i]);
  }
  out += '\n';
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
  out += '}';
}

}  // namespace

std::string prettyPrint(const nlohmann::json& table) {
  std::string out;
  render(table, 0, out);
  return out;
}

}  // namespace platform
