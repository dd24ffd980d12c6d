#pragma once

#include <QCoreApplication>

#include "common/InterfaceLanguage.h"

namespace corvex {

// Puts the windows' texts into the chosen language: for English, installs the translation of
// every Japanese text of the windows (embedded as ":/i18n/corvex_en.qm") on the application;
// the designed texts need nothing. Call it before the windows are built, since they take their
// hints and tips when they are made. Returns false when the translation cannot be loaded (the
// designed texts stay).
bool installInterfaceLanguage(QCoreApplication& app, TInterfaceLanguage language);

}  // namespace corvex
