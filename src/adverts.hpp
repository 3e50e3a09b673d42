#pragma once

#include "platform/ads.hpp"
#include "platform/app.hpp"

namespace quilbo {

// Start-up's advert step: gives the service the panel's words, initialises it with the listener
// and the build's SDK key, and defines the shared showAd.
void startAdverts(platform::App& app);

// Requests one interstitial; what follows happens in the listener.
void showAd(platform::App& app);

// Hears every event of the service: prints it, then reacts by phase.
void onAdEvent(platform::App& app, const platform::AdEvent& event);

}  // namespace quilbo
