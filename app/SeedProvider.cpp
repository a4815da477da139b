#include "SeedProvider.h"

#include <QSettings>

namespace tevaro {

NewAccountSetDialog::SeedProvider seedProvider(const QSettings &settings)
{
    Q_UNUSED(settings)
    return [](bool) { return QStringList(); };
}

} // namespace tevaro
