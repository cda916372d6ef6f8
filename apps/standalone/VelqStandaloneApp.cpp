#include "VelqStandaloneApp.h"

#include "AudioDevicePreference.h"
#include "RealtimeCheckedAudioDevices.h"
#include "StandaloneCommandLine.h"

#include <iostream>

namespace velq::standalone
{
namespace
{
// Where JUCE's plug-in holder keeps the audio setup the user chose; it writes the key empty
// while there is no such choice.
const juce::String savedAudioSetupKey{"audioSetup"};
} // namespace

VelqStandaloneApp::VelqStandaloneApp()
{
    // The same settings file as JUCE's own Standalone app: ~/.config/VELQ.settings.
    juce::PropertiesFile::Options options;
    options.applicationName = getApplicationName();
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
    options.folderName = "~/.config";
#endif
    appProperties.setStorageParameters(options);
}

// The window class (WM_CLASS) and the settings file are named after this: the desktop
// entry's StartupWMClass relies on it.
const juce::String VelqStandaloneApp::getApplicationName()
{
    return juce::CharPointer_UTF8(JucePlugin_Name);
}

const juce::String VelqStandaloneApp::getApplicationVersion()
{
    return JucePlugin_VersionString;
}

void VelqStandaloneApp::initialise(const juce::String&)
{
    if (answeredCommandLine())
        return;
    openWindow();
}

bool VelqStandaloneApp::answeredCommandLine()
{
    const auto answer = answerCommandLine(getCommandLineParameterArray(), getApplicationVersion());
    if (answer.openWindow)
        return false;
    (answer.isError ? std::cerr : std::cout) << answer.text << std::flush;
    setApplicationReturnValue(answer.exitCode);
    quit();
    return true;
}

void VelqStandaloneApp::openWindow()
{
    auto* settings = appProperties.getUserSettings();
    const bool userChoseADevice = settings->getXmlValue(savedAudioSetupKey) != nullptr;
    mainWindow = std::make_unique<juce::StandaloneFilterWindow>(
        getApplicationName(),
        juce::LookAndFeel::getDefaultLookAndFeel().findColour(
            juce::ResizableWindow::backgroundColourId),
        settings, false);
    preferJackWhenItRuns(mainWindow->getDeviceManager(), userChoseADevice);
    checkAudioCallbacksInRealtimeContext(mainWindow->getDeviceManager());
    mainWindow->setVisible(true);
}

void VelqStandaloneApp::shutdown()
{
    mainWindow = nullptr;
    appProperties.saveIfNeeded();
}

// As JUCE's own Standalone app: keep the plug-in state, close any modal dialog first.
void VelqStandaloneApp::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->pluginHolder->savePluginState();

    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        juce::Timer::callAfterDelay(100,
                                    []
                                    {
                                        if (auto* app = juce::JUCEApplicationBase::getInstance())
                                            app->systemRequestedQuit();
                                    });
        return;
    }
    quit();
}
} // namespace velq::standalone

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new velq::standalone::VelqStandaloneApp();
}
