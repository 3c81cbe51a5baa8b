/* paths_bench.cpp - path texts and full paths beside std::filesystem.
 *
 * Each pair runs on the same input texts and gives the caller the same
 * thing: ours writes into a caller's buffer, the standard one builds
 * std::filesystem::path values from the texts, as a caller holding C texts
 * would.  On this host std::filesystem sees '\' and ':' as ordinary
 * characters, so the "windows" cases cost it no more than the POSIX ones.
 */
#include <string.h>

#include <filesystem>

#include "quorvel/paths.h"
#include "side_by_side.h"

namespace fs = std::filesystem;

namespace qvbench {
namespace {

struct TwoTexts {
  const char *caseName, *first, *second;
};

struct OneText {
  const char *caseName, *text;
};

const TwoTexts joinCases[] = {
    {"posix", "/opt/quorvel/tools/pcb", "bin"},
    {"windows", "C:\\Quorvel\\tools\\pcb", "bin"},
    {"long", "/home/designer/projects/board-rev-c/output/gerbers", "top_copper.gbr"},
};

const OneText splitCases[] = {
    {"posix", "/opt/quorvel/share/pcb/symbols/standard.lib"},
    {"windows", "C:\\Quorvel\\tools\\pcb\\bin\\basefind.exe"},
    {"bare", "archive.tar.gz"},
};

const OneText parentCases[] = {
    {"posix", "/opt/quorvel/tools/pcb/bin"},
    {"windows", "C:\\Quorvel\\tools\\pcb\\bin"},
};

const OneText trimCases[] = {
    {"trailing", "/opt/quorvel/share/pcb///"},
    {"none", "/opt/quorvel/share/pcb"},
};

const OneText fullPathCases[] = {
    {"relative", "board/./lib/../symbols/standard.lib"},
    {"absolute", "/opt/quorvel/tools/pcb/bin/../../../share/pcb"},
};

struct ComposeCase {
  const char *caseName, *directory, *stem, *extension;
};

const ComposeCase composeCases[] = {
    {"posix", "/home/designer/board", "report", "txt"},
    {"windows", "C:\\Designs\\board", "report", "txt"},
};

/* A trimmed copy as a std::filesystem user writes it: a path that ends in
 * separators has an empty file name, and its parent drops them. */
fs::path trimmed(const fs::path &path) {
  return path.has_filename() || !path.has_relative_path() ? path : path.parent_path();
}

} // namespace

void registerPathPairs() {
  for (const TwoTexts &c : joinCases)
    addPair(
        "FNJoin", c.caseName, "path / name",
        [c](benchmark::State &state) {
          char out[FN_PATH_SIZE];
          for (auto _ : state)
            benchmark::DoNotOptimize(FNJoin(out, c.first, c.second));
        },
        [c](benchmark::State &state) {
          for (auto _ : state) {
            fs::path joined = fs::path(c.first) / c.second;
            benchmark::DoNotOptimize(joined.c_str());
          }
        });

  for (const OneText &c : splitCases)
    addPair(
        "FNSplit", c.caseName, "parent_path,filename,stem,extension",
        [c](benchmark::State &state) {
          char directory[FN_PATH_SIZE], stem[FN_PATH_SIZE], name[FN_PATH_SIZE],
              extension[FN_PATH_SIZE];
          for (auto _ : state) {
            FNSplit(c.text, nullptr, directory, stem, name, extension);
            benchmark::DoNotOptimize(directory);
            benchmark::DoNotOptimize(stem);
            benchmark::DoNotOptimize(name);
            benchmark::DoNotOptimize(extension);
          }
        },
        [c](benchmark::State &state) {
          for (auto _ : state) {
            fs::path path(c.text);
            fs::path directory = path.parent_path(), stem = path.stem(),
                     name = path.filename(), extension = path.extension();
            benchmark::DoNotOptimize(directory.c_str());
            benchmark::DoNotOptimize(stem.c_str());
            benchmark::DoNotOptimize(name.c_str());
            benchmark::DoNotOptimize(extension.c_str());
          }
        });

  /* FNParent and FNTrimSeparators work in place: each call starts from a
   * fresh copy of the input, as the standard one starts from the text. */
  for (const OneText &c : parentCases)
    addPair(
        "FNParent", c.caseName, "parent_path",
        [c](benchmark::State &state) {
          char path[FN_PATH_SIZE];
          for (auto _ : state) {
            strcpy(path, c.text);
            benchmark::DoNotOptimize(FNParent(path));
          }
        },
        [c](benchmark::State &state) {
          for (auto _ : state) {
            fs::path parent = fs::path(c.text).parent_path();
            benchmark::DoNotOptimize(parent.c_str());
          }
        });

  for (const OneText &c : trimCases)
    addPair(
        "FNTrimSeparators", c.caseName, "has_filename ? p : parent_path",
        [c](benchmark::State &state) {
          char path[FN_PATH_SIZE];
          for (auto _ : state) {
            strcpy(path, c.text);
            benchmark::DoNotOptimize(FNTrimSeparators(path));
          }
        },
        [c](benchmark::State &state) {
          for (auto _ : state) {
            fs::path path = trimmed(fs::path(c.text));
            benchmark::DoNotOptimize(path.c_str());
          }
        });

  for (const OneText &c : fullPathCases)
    addPair(
        "DRFullPath", c.caseName, "absolute(p).lexically_normal()",
        [c](benchmark::State &state) {
          char out[FN_PATH_SIZE];
          for (auto _ : state)
            benchmark::DoNotOptimize(DRFullPath(out, c.text));
        },
        [c](benchmark::State &state) {
          for (auto _ : state) {
            fs::path full = fs::absolute(c.text).lexically_normal();
            benchmark::DoNotOptimize(full.c_str());
          }
        });

  for (const ComposeCase &c : composeCases)
    addPair(
        "FNCompose", c.caseName, "(dir / stem).replace_extension(ext)",
        [c](benchmark::State &state) {
          char out[FN_PATH_SIZE];
          for (auto _ : state)
            benchmark::DoNotOptimize(
                FNCompose(out, c.directory, c.stem, c.extension, nullptr));
        },
        [c](benchmark::State &state) {
          for (auto _ : state) {
            fs::path composed = (fs::path(c.directory) / c.stem).replace_extension(c.extension);
            benchmark::DoNotOptimize(composed.c_str());
          }
        });
}

} // namespace qvbench
