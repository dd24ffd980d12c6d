/*
 * Loads the embedded English translation for every language except Designed and installs it on the
 * application, which then owns it.
 */
#include "common/ui/InterfaceTranslator.h"

#include <QTranslator>
#include <memory>

namespace corvex {

bool installInterfaceLanguage(QCoreApplication& app, TInterfaceLanguage language) {
    if (language == TInterfaceLanguage::Designed) return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral(":/i18n/corvex_en.qm"))) return false;
    translator->setParent(&app);  // the application owns it from here
    return QCoreApplication::installTranslator(translator.release());
}

}  // namespace corvex
