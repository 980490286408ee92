#pragma once
// The main window's form class (its components by name) for code outside the shell library.
#include "ui_TZI2020Main.h"
