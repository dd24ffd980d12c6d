#pragma once

#include <string>
#include <vector>

#include "common/InterfaceLanguage.h"

class QCoreApplication;

namespace corvex {

// The language of a windowed program's texts for this run, installed into the application:
// `--lang en|ja` taken out of the arguments, else the Interface Language setting of the program
// folder's settings file. Returns why the option is wrong (the program then ends), else empty.
std::string startInterfaceLanguage(QCoreApplication& app, std::vector<std::string>& args,
                                   TInterfaceLanguage& language);

}  // namespace corvex
