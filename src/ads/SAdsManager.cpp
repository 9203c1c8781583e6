#include "ads/SAdsManager.h"

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"

namespace tuvik {

Ref<SAdsManager> SAdsManager::instance;

namespace {
ProcessStateReset resetInstance{"SAdsManager.instance", ResetStage::SceneInstances, [] { SAdsManager::instance.reset(); }};

const char* Name(SAdsManager::AdPosition position) {
    return position == SAdsManager::AdPosition::Top ? "Top" : "Bottom";
}
}  // namespace

void SAdsManager::Awake() {
    engine().DontDestroyOnLoad(gameObject());
    instance = Ref<SAdsManager>(this);
}

void SAdsManager::OnEnable() {
    // Once: the SDK keeps delivering to the manager whatever its enabled state afterwards.
    if (attached_) return;
    sdk().SetListener(*this);
    attached_ = true;
}

void SAdsManager::Start() {
    AdSdk& ads = sdk();
    ads.SetConsent(Consent);
    ads.SetMetaData("do_not_sell", DoNotSell ? "True" : "False");
    // Every user is a child, for every network.
    ads.SetMetaData("AdMob_TFCD", "true");
    ads.SetMetaData("AdMob_TFUA", "true");
    ads.SetMetaData("AppLovin_AgeRestrictedUser", "true");
    ads.SetMetaData("is_deviceid_optout", "true");
    ads.SetMetaData("is_child_directed", "true");
    ads.Init(AppKey);
    ads.ValidateIntegration();
    m_AdsInitialized.Raise();
}

void SAdsManager::OnApplicationPause(bool paused) { sdk().SetPaused(paused); }

AdSdk& SAdsManager::sdk() const { return AdSdk::Of(engine()); }

void SAdsManager::LoadBanner() {
    Log::Info("LOAD BANNER");
    LoadBannerAt(position);
}

void SAdsManager::LoadBannerAt(AdPosition at) {
    sdk().LoadBanner(size == AdSize::LARGER ? AdBannerSize::Large : AdBannerSize::Standard,
                     at == AdPosition::Top ? AdBannerPosition::Top : AdBannerPosition::Bottom);
}

void SAdsManager::ShowBanner() {
    Log::Info("BANNER SHOW");
    bannerShown_ = true;
    sdk().DisplayBanner();
}

void SAdsManager::HideBanner() {
    Log::Info("BANNER HIDE");
    bannerShown_ = false;
    sdk().HideBanner();
}

void SAdsManager::LoadAndShowBannerInPosition(AdPosition thisPosition) {
    Log::Info(std::string("LOAD AND SHOW BANNER IN POSITION ") + Name(thisPosition));
    sdk().DestroyBanner();
    LoadBannerAt(thisPosition);
}

void SAdsManager::LoadInterstitial() { sdk().LoadInterstitial(); }

bool SAdsManager::IsInterstitialLoad() { return sdk().IsInterstitialReady(); }

void SAdsManager::ShowInterstitial() {
    if (!sdk().IsInterstitialReady()) return;
    Log::Info("ShowInterstitial");
    sdk().ShowInterstitial();
}

bool SAdsManager::IsVideoRewardLoaded() { return sdk().IsRewardedVideoAvailable(); }

void SAdsManager::ShowRewardBasedVideo() {
    if (sdk().IsRewardedVideoAvailable()) sdk().ShowRewardedVideo();
}

void SAdsManager::SetTimeScaleOnIos(float scale) {
    if (engine().application().platform == RuntimePlatform::IPhonePlayer) engine().SetTimeScale(scale);
}

void SAdsManager::HandleBannerLoaded() { m_BannerReady.Raise(); }

void SAdsManager::HandleBannerFailedToLoad(const AdError& error) { Log::Error("BANNER FAILED " + error.description); }

void SAdsManager::HandleInterstitialLoaded() { m_InterstitialLoaded.Raise(); }

void SAdsManager::HandleInterstitialFailedToLoad(const AdError& error) {
    Log::Error("INTERSTITIAL FAILED " + error.description);
}

void SAdsManager::HandleInterstitialOpening() {
    interstitialOpen_ = true;
    m_InterstitialOpen.Raise();
}

void SAdsManager::HandleInterstitialClosed() {
    interstitialOpen_ = false;
    SetTimeScaleOnIos(1);
    m_InterstitialClose.Raise();
}

void SAdsManager::HandleInterstitialFailedToShow(const AdError& error) {
    Log::Error("INTERSTITIAL SHOW FAILED " + error.description);
    // While another interstitial is open, its own close is still to come and ends every wait.
    if (interstitialOpen_) return;
    // Open, then close: listeners that toggle on each end as they were, and the close ends the wait.
    HandleInterstitialOpening();
    HandleInterstitialClosed();
}

void SAdsManager::HandleInterstitialLeftApplication() {}

void SAdsManager::HandleRewardBasedVideoStarted() {
    SetTimeScaleOnIos(0);
    m_VideoRewardOpen.Raise();
}

void SAdsManager::HandleRewardBasedVideoClosed() {
    SetTimeScaleOnIos(1);
    Log::Info("VIDEO CLOSED");
    m_VideoRewardClose.Raise();
}

void SAdsManager::HandleRewardBasedVideoRewarded(const AdReward& placement) {
    Log::Info("VIDEO REWARDED");
    placementName = placement.placementName;
    rewardName = placement.rewardName;
    rewardAmount = placement.rewardAmount;
    m_VideoRewardOK.Raise();
}

void SAdsManager::HandleRewardBasedVideoFailedToLoad(const AdError& error) {
    Log::Error("VIDEOREWARD ERROR " + error.description);
}

void SAdsManager::HandleRewardBasedVideoLeftApplication() { Log::Info("VIDEO LEFT APPLICATION"); }

}  // namespace tuvik
