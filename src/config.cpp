#include "config.hpp"

namespace quilbo::config {

const DisplayProfile& displayProfile() {
  static const DisplayProfile profile;
  return profile;
}

std::string twinName(const std::string& file) {
  const auto slash = file.find_last_of('/');
  const auto dot = file.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  if (!hasExtension) return file + displayProfile().imageSuffix.suffix;
  return file.substr(0, dot) + displayProfile().imageSuffix.suffix + file.substr(dot);
}

std::string imageFile(const std::string& file, double pixelsPerUnit, bool twinExists) {
  if (twinExists && pixelsPerUnit >= displayProfile().imageSuffix.fromPixelsPerUnit) return twinName(file);
  return file;
}

}  // namespace quilbo::config
