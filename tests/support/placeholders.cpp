// placeholders.cpp - the placeholders of texts about a temporary tree.
#include "support/placeholders.h"

#include <filesystem>

#include "platform/platform.h"
#include "quorvel/paths.h"
#include "support/text.h"

namespace qvtest {

namespace {

// The separator the system writes in a working directory ('\' on Windows).
char workingDirStyle() {
  char buffer[FN_PATH_SIZE];
  char style = FNSeparatorOf(DRCurrent(buffer));
  return style != 0 ? style : '/';
}

}  // namespace

std::string expandPlaceholders(std::string text, const std::string &root) {
  const std::string winRoot = backslashed(root);
  bool workingDirPath = text.rfind("{cwdroot}", 0) == 0;
  replaceAll(text, "{cwdroot}", root);
  replaceAll(text, "{root}", root);
  replaceAll(text, "{up}", std::filesystem::path(root).parent_path().generic_string());
  replaceAll(text, "{winroot}", winRoot);
  replaceAll(text, "{ROOT}", upperCase(winRoot));
  replaceAll(text, "{drive}", root.substr(0, 2));
  replaceAll(text, "{mixed}", root.substr(0, 3) + winRoot.substr(3));
  replaceAll(text, ";", std::string(1, PLPathListSeparator));
  if (workingDirPath)
    replaceAll(text, "/", std::string(1, workingDirStyle()));
  return text;
}

}  // namespace qvtest
