/*
 * Holds the selected preset as a list index plus a key kept as a property of the parameter tree's
 * state. The key is the lasting identity: whenever the list is read again, the index is looked up
 * from it. Loading and saving both end in select(), which writes the two together and then
 * notifies the owner, while stepping goes through the load function it is given. The save dialog
 * and the failure box sit behind replaceable callbacks, and the dialog's answer comes back through
 * completeSave().
 */
#include "PresetBrowser.h"

#include "presets/PresetFile.h"

namespace velq::editor
{
namespace
{
const juce::Identifier selectedPresetKeyProperty{"selectedPresetKey"};

constexpr const char* saveDialogTitle = "Save VELQ preset";
constexpr const char* suggestedFileName = "New Preset.velqpreset";
constexpr const char* saveDialogPattern = "*.velqpreset";
constexpr const char* saveFailedTitle = "Preset Not Saved";
constexpr const char* saveFailedMessage = "VELQ could not write the preset to:\n";

constexpr int saveDialogFlags = juce::FileBrowserComponent::saveMode |
                                juce::FileBrowserComponent::canSelectFiles |
                                juce::FileBrowserComponent::warnAboutOverwriting;
} // namespace

// alive holds the one strong reference, so destroying the browser expires the weak copy carried by
// a pending dialog answer.
PresetBrowser::PresetBrowser(VelqPresetManager& manager)
    : presetManager(manager), alive(std::make_shared<PresetBrowser*>(this))
{
    askForSaveFile = [this](const juce::File& suggested, auto answer)
    { launchSaveDialog(suggested, std::move(answer)); };
    reportSaveFailure = [this](const juce::String& title, const juce::String& message)
    { showSaveFailure(title, message); };
}

PresetBrowser::~PresetBrowser() = default;

void PresetBrowser::restoreSelection()
{
    // A state without the property gives an empty key, which refindSelection() treats as no
    // selection to look up.
    selectedPresetKey = presetManager.getParameterTree()
                            .state.getProperty(selectedPresetKeyProperty, {})
                            .toString();
    refreshAndRefind();
}

void PresetBrowser::refreshAndRefind()
{
    presetManager.refresh();
    refindSelection();
    if (onSelectionChanged)
        onSelectionChanged();
}

void PresetBrowser::refindSelection()
{
    // A stale key (a deleted user preset) keeps its text until the next load or save.
    const auto found =
        selectedPresetKey.isEmpty() ? -1 : presetManager.indexOfKey(selectedPresetKey);
    const auto count = presetManager.getPresets().size();
    // With index 5 and three entries left the fallback is 2; with an empty list the inner jmax
    // keeps the upper limit at 0, so the index becomes 0, not -1.
    currentPresetIndex =
        found >= 0 ? found : juce::jlimit(0, juce::jmax(count - 1, 0), currentPresetIndex);
}

juce::String PresetBrowser::currentPresetName() const
{
    const auto& presets = presetManager.getPresets();
    if (presets.isEmpty())
        return noPresetsText;
    // The index is clamped again at the read, in case it was last set against a longer list.
    return presets[juce::jlimit(0, presets.size() - 1, currentPresetIndex)].name;
}

bool PresetBrowser::loadPreset(int index)
{
    // Applying comes first, so a failure returns with index, key and stored property untouched.
    if (!presetManager.applyPreset(index))
        return false;
    select(index);
    return true;
}

void PresetBrowser::select(int index)
{
    currentPresetIndex = index;
    selectedPresetKey = presetManager.getPresetKey(index);
    // The null undo manager keeps the change of selection from becoming an undo step of its own.
    presetManager.getParameterTree().state.setProperty(selectedPresetKeyProperty, selectedPresetKey,
                                                       nullptr);
    if (onSelectionChanged)
        onSelectionChanged();
}

void PresetBrowser::selectRelativePreset(int step, const std::function<bool(int)>& load)
{
    refreshAndRefind();
    const auto count = presetManager.getPresets().size();
    auto index = currentPresetIndex;
    for (int attempt = 0; attempt < count; ++attempt)
    {
        // Adding count keeps the left operand from going negative, as % would then give a negative
        // index: with 5 entries, index 0 and step -1 give 4 % 5 = 4, and index 4 with step +1
        // gives 10 % 5 = 0. A failed entry is the start of the next attempt. After count attempts
        // the walk is back at the entry it began with, and an empty list never reaches the
        // division.
        index = (step + count + index) % count;
        if (load(index))
            return;
    }
}

juce::StringArray PresetBrowser::categoriesOf(bool factory) const
{
    juce::StringArray categories;
    // Categories keep the order of their first appearance in the list. Presets without one are
    // left out here because the menu shows them at its top level.
    for (const auto& preset : presetManager.getPresets())
        if (preset.isFactory == factory && preset.category.isNotEmpty())
            categories.addIfNotAlreadyThere(preset.category);
    return categories;
}

void PresetBrowser::addEntries(juce::PopupMenu& menu, bool factory,
                               const juce::String& category) const
{
    const auto& presets = presetManager.getPresets();
    for (int i = 0; i < presets.size(); ++i)
    {
        const auto& preset = presets.getReference(i);
        // Ids start at 1 because a popup menu returns 0 when it is dismissed without a choice.
        if (preset.isFactory == factory && preset.category == category)
            menu.addItem(i + 1, preset.name, true, i == currentPresetIndex);
    }
}

juce::PopupMenu PresetBrowser::createPresetMenu() const
{
    const auto fill = [this](bool factory)
    {
        juce::PopupMenu menu;
        addEntries(menu, factory, {});
        for (const auto& category : categoriesOf(factory))
        {
            juce::PopupMenu submenu;
            addEntries(submenu, factory, category);
            menu.addSubMenu(category, submenu);
        }
        return menu;
    };

    auto menu = fill(true);
    const auto userMenu = fill(false);
    // The user part is built as a separate menu first, so that the separator and header appear
    // only if there is something below them. Its items are then copied over with their ids and
    // submenus.
    if (userMenu.getNumItems() > 0)
    {
        menu.addSeparator();
        menu.addSectionHeader(userSectionTitle);
        for (juce::PopupMenu::MenuItemIterator it(userMenu); it.next();)
            menu.addItem(it.getItem());
    }
    return menu;
}

void PresetBrowser::saveUserPreset()
{
    const auto folder = presetManager.getUserPresetDirectory();
    folder.createDirectory(); // a failure shows when the file is written
    askForSaveFile(folder.getChildFile(suggestedFileName),
                   [weak = std::weak_ptr<PresetBrowser*>(alive)](const juce::File& chosen)
                   {
                       // An answer that arrives after the browser is gone finds the weak pointer
                       // expired and is dropped.
                       if (const auto owner = weak.lock())
                           (*owner)->completeSave(chosen);
                   });
}

void PresetBrowser::completeSave(const juce::File& chosenFile)
{
    if (chosenFile.getFullPathName().isEmpty())
        return;
    // This path serves the failure message and the search below, while write() is handed the
    // chosen file itself.
    const auto target = velq::presetfile::targetFor(chosenFile);
    if (!velq::presetfile::write(presetManager.getParameterTree(), chosenFile))
    {
        reportSaveFailure(saveFailedTitle, saveFailedMessage + target.getFullPathName());
        return;
    }

    // The new file needs a list index before it can be selected, so the list is read again first.
    refreshAndRefind();
    const auto& presets = presetManager.getPresets();
    // The search starts behind the factory entries. If no path matches, the selection found by the
    // refresh stays.
    for (int i = presetManager.getFactoryCount(); i < presets.size(); ++i)
        if (presets.getReference(i).file.getFullPathName().equalsIgnoreCase(
                target.getFullPathName()))
        {
            select(i);
            return;
        }
}

void PresetBrowser::launchSaveDialog(const juce::File& suggestedFile,
                                     std::function<void(const juce::File&)> answer)
{
    // The chooser is a member because it must outlive this call while the dialog is open.
    saveChooser = std::make_unique<juce::FileChooser>(saveDialogTitle, suggestedFile,
                                                      saveDialogPattern, true);
    saveChooser->launchAsync(saveDialogFlags,
                             [answer = std::move(answer)](const juce::FileChooser& chooser)
                             { answer(chooser.getResult()); });
}

void PresetBrowser::showSaveFailure(const juce::String& title, const juce::String& message)
{
    const auto options = juce::MessageBoxOptions()
                             .withIconType(juce::MessageBoxIconType::WarningIcon)
                             .withTitle(title)
                             .withMessage(message)
                             .withButton("OK")
                             .withAssociatedComponent(messageBoxOwner.getComponent());
    juce::NativeMessageBox::showAsync(options, std::function<void(int)>{});
}
} // namespace velq::editor
