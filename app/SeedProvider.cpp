/*
 * Wraps AccountSetTemplate::statements as a callable that picks the template from the demo flag
 * and the backend and schema from the given config.
 */
#include "SeedProvider.h"

#include "AccountSetTemplate.h"
#include "ServerConfig.h"

namespace tevaro {

NewAccountSetDialog::SeedProvider seedProvider()
{
    return [](const ServerConfig &config, bool demo, QString *error) {
        return AccountSetTemplate::statements(AccountSetTemplate::forDemoFlag(demo), config.backend, config.schema,
                                              error);
    };
}

} // namespace tevaro
