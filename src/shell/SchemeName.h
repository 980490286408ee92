#pragma once
// Names the user gives a colour scheme become file names in "QYSystem/Skinlist/User"; only plain
// names are taken, so that no name reaches a path outside that folder.
#include <QString>

namespace shell {

// False for an empty name, a name holding "/" or "\", "..", a control character, or ending in a dot
// or a blank.
bool isValidSchemeName(const QString& name);

} // namespace shell
