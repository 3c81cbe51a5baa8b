// placeholders.h - the placeholders of the texts tests write about a
// temporary tree (tool rows, tree entries), expanded against its root.
//
// With the root /tmp/qvtest-1a2b (or C:/Temp/qvtest-1a2b on Windows):
//   {root}     the root, with '/'                  /tmp/qvtest-1a2b
//   {up}       the directory above it              /tmp
//   {winroot}  the root with '\'                   C:\Temp\qvtest-1a2b
//   {ROOT}     that in upper case                  C:\TEMP\QVTEST-1A2B
//   {drive}    the root's drive                    C:
//   {mixed}    '/' after the drive, '\' elsewhere  C:/Temp\qvtest-1a2b
//   {cwdroot}  at the start of a text: the root, and the whole text then
//              written in the style of the system's working directories
//              ('\' on Windows): a path made full from the working directory
//   ;          the separator of "PATH" entries (':' on POSIX hosts)
// So "PATH=/bin;{root}/x" => "PATH=/bin:/tmp/qvtest-1a2b/x" on POSIX hosts.
#pragma once

#include <string>

namespace qvtest {

std::string expandPlaceholders(std::string text, const std::string &root);

}  // namespace qvtest
