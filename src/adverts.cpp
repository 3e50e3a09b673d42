/*
 * Carries an interstitial through a chain of events: showAd pauses the music and requests a load,
 * the loaded event puts the advert on screen, and its end or failure brings the music back.
 * startAdverts has to run first, as it registers the listener that drives every step after the
 * request.
 */
#include "adverts.hpp"

#include <sstream>
#include <string>

#include "main.hpp"
#include "scripts/sound.hpp"
#include "shared.hpp"

#ifndef QUILBO_AD_SDK_KEY
#error "QUILBO_AD_SDK_KEY is a build setting"
#endif

namespace quilbo {

using platform::AdPhase;

namespace {

constexpr const char* interstitial = "interstitial";

void restoreAfterAdvert(platform::App& app) {
  // The flag is read afresh, so music switched off since the pause stays silent.
  if (shared(app).sTrackEn) app.audio().resume(Sound::musicChannel);
  applySystemUiMode(app);
}

}  // namespace

void startAdverts(platform::App& app) {
  // Both lambdas hold app by reference, so it must outlive them.
  shared(app).showAd = [&app] { showAd(app); };
  app.ads().init([&app](const platform::AdEvent& event) { onAdEvent(app, event); },
                 platform::AdSettings{.sdkKey = QUILBO_AD_SDK_KEY, .verbose = false});
}

void showAd(platform::App& app) {
  auto& s = shared(app);
  ++s.adCount;
  if (s.sTrackEn) app.audio().pause(Sound::musicChannel);
  app.console().print("Ad COUNT = " + std::to_string(s.adCount));
  app.ads().setAgeRestricted(true);
  app.ads().load(interstitial);
}

void onAdEvent(platform::App& app, const platform::AdEvent& event) {
  app.console().print(std::string("+++++++++++++ ") + platform::AdService::provider + " Ad Listener +++++++++++++");
  std::istringstream dump(platform::prettyPrint(event.toJson()));
  for (std::string line; std::getline(dump, line);) app.console().print(line);

  switch (event.phase) {
    case AdPhase::init:
      app.ads().setAgeRestricted(true);
      break;
    case AdPhase::loaded:
      // Shown at once, over whatever screen is current by now.
      app.ads().show(interstitial);
      break;
    case AdPhase::closed:
    case AdPhase::playbackEnded:
      shared(app).adCount = 0;
      restoreAfterAdvert(app);
      break;
    // The music was paused before loading, so a failure must restore it too. The count stays:
    // after two failures from zero, the next request prints 3.
    case AdPhase::failed:
      restoreAfterAdvert(app);
      break;
    case AdPhase::displayed:
    case AdPhase::playbackBegan:
    case AdPhase::clicked:
    case AdPhase::declinedToView:
    case AdPhase::validationSucceeded:
    case AdPhase::validationExceededQuota:
    case AdPhase::validationFailed:
    case AdPhase::validationRejected:
      break;
  }
}

}  // namespace quilbo
