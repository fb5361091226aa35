// File names compared by what they lead to, not by how they are spelt.
#include "driver/paths.hpp"

#include <cerrno>

namespace nimtor {

namespace fs = std::filesystem;

fs::path followLinks(const fs::path& path) {
  std::error_code ec;
  fs::path at = fs::absolute(path, ec);
  if (ec) return path.lexically_normal();
  // A loop of links ends the walk where it stands; the system refuses such a name anyway.
  for (int hop = 0; hop < 40; ++hop) {
    const fs::path resolved = fs::weakly_canonical(at, ec);
    if (ec) return at.lexically_normal();
    at = resolved;
    // weakly_canonical stops at a link whose target is missing: go on from its target.
    std::error_code linkError;
    if (!fs::is_symlink(fs::symlink_status(at, linkError))) break;
    const fs::path target = fs::read_symlink(at, linkError);
    if (linkError) break;
    at = at.parent_path() / target;
  }
  return at;
}

namespace {

bool same(const fs::path& a, const fs::path& b, bool regularOnly) {
  std::error_code ea;
  std::error_code eb;
  const fs::file_status sa = fs::status(a, ea);
  const fs::file_status sb = fs::status(b, eb);
  const bool aThere = fs::exists(sa);
  const bool bThere = fs::exists(sb);
  if (aThere && bThere) {
    std::error_code ec;
    return (!regularOnly || fs::is_regular_file(sa)) && fs::equivalent(a, b, ec);
  }
  // One is there and the other not: two files. Neither: where the names lead decides.
  if (aThere || bThere) return false;
  return followLinks(a) == followLinks(b);
}

}  // namespace

bool sameFile(const fs::path& a, const fs::path& b) {
  return same(a, b, false);
}

bool sameRegularFile(const fs::path& a, const fs::path& b) {
  return same(a, b, true);
}

std::error_code lastSystemError() {
  return std::error_code(errno != 0 ? errno : EIO, std::generic_category());
}

}  // namespace nimtor
