#pragma once

#include "presets/VelqPresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace velq::editor
{
/** The rules behind the top bar's preset controls: which preset is selected and how it is
    found again, stepping, the preset menu and saving a user preset. Parameters change only
    through the preset manager; the editor adds the on-screen side (button text, undo). */
class PresetBrowser
{
public:
    static constexpr const char* noPresetsText = "No Presets";
    static constexpr const char* userSectionTitle = "user";

    explicit PresetBrowser(VelqPresetManager& manager);
    ~PresetBrowser();

    /** The editor opening: takes "selectedPresetKey" from the host state and finds it in a
        fresh list. Changes no parameter. */
    void restoreSelection();
    /** Re-reads the list and finds the selected preset in it again; a key that is gone
        leaves the previous index, clamped into the list. */
    void refreshAndRefind();

    /** "No Presets" for an empty list, else the selected entry's name. */
    juce::String currentPresetName() const;

    /** Applies one list entry and makes it the selection; false (nothing changed) outside
        the list or when a user file cannot be read. */
    bool loadPreset(int index);

    /** Steps by -1 or +1 with wrap-around, skipping entries that fail to load; load is the
        editor's loadPreset. */
    void selectRelativePreset(int step, const std::function<bool(int)>& load);

    /** Factory presets by category, then a "user" section; item id = list index + 1, the
        selection ticked. Refresh first; the list must not change before the result. */
    juce::PopupMenu createPresetMenu() const;

    /** Opens the save dialog on the user preset folder; the answer arrives asynchronously. */
    void saveUserPreset();
    /** The dialog's answer: an empty file is a cancel. The written file becomes the
        selection; a failure is reported with the full path and changes nothing. */
    void completeSave(const juce::File& chosenFile);

    int getCurrentPresetIndex() const noexcept { return currentPresetIndex; }
    const juce::String& getSelectedPresetKey() const noexcept { return selectedPresetKey; }

    /** Told whenever the selection or the list may have changed (the button text). */
    std::function<void()> onSelectionChanged;

    /** Asks for the file to save to and answers with it (empty when cancelled). By default
        the platform's save dialog, warning before it overwrites; tests answer directly. */
    std::function<void(const juce::File& suggestedFile,
                       std::function<void(const juce::File&)> answer)>
        askForSaveFile;
    /** Shows a save failure. By default a warning box over messageBoxOwner. */
    std::function<void(const juce::String& title, const juce::String& message)> reportSaveFailure;
    juce::Component::SafePointer<juce::Component> messageBoxOwner;

private:
    void select(int index);
    void refindSelection();
    void addEntries(juce::PopupMenu& menu, bool factory, const juce::String& category) const;
    juce::StringArray categoriesOf(bool factory) const;
    void launchSaveDialog(const juce::File& suggestedFile,
                          std::function<void(const juce::File&)> answer);
    void showSaveFailure(const juce::String& title, const juce::String& message);

    VelqPresetManager& presetManager;
    int currentPresetIndex = 0;
    juce::String selectedPresetKey;
    std::unique_ptr<juce::FileChooser> saveChooser;
    // Dialog answers may arrive after the editor closed.
    std::shared_ptr<PresetBrowser*> alive;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetBrowser)
};
} // namespace velq::editor
