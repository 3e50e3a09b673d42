#include "text.hpp"

#include "platform/catalogue.hpp"

namespace quilbo {

std::string tr(platform::App& app, std::string_view msgid) {
  const platform::Catalogue* catalogue = platform::installedCatalogue(app.modules());
  return std::string(catalogue ? catalogue->text(msgid) : msgid);
}

std::string trn(platform::App& app, const char* singular, const char* plural, long long n) {
  const platform::Catalogue* catalogue = platform::installedCatalogue(app.modules());
  const std::string_view pattern = catalogue ? catalogue->plural(singular, plural, n) : (n == 1 ? singular : plural);
  return platform::format(pattern, std::to_string(n));
}

}  // namespace quilbo
