// settings/current_settings.h: the preferences in force, shared with update and transfer threads.
//
// The main thread publishes a whole new TConfiguration after loading the settings and whenever
// the user changes them; other threads take the current one with CurrentSettings() and keep
// that pointer for the whole of their work (one update, one transfer). The swap is atomic, so a
// reader always sees one complete, unchanging set of preferences, and a change never alters
// the preferences under a running update.
#pragma once

#include "settings/configuration.h"

#include <memory>

namespace qs {

// CurrentSettings is the last published configuration (every preference at its default before
// the first PublishSettings). Never null; safe to call from any thread.
std::shared_ptr<const TConfiguration> CurrentSettings();

// PublishSettings makes `settings` the current configuration; readers that already hold the
// previous one keep it until they let it go.
void PublishSettings(TConfiguration settings);

} // namespace qs
