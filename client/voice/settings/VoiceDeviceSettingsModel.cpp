/*
 * Joins the settings store, Qt's device lists and the audio engine into values and translated
 * texts for the voice page. Choices made on the page are written to the store, and the getters
 * read them back from there on each call, so no copy of a setting is kept here. The store
 * subscription turns relevant changes into a signal that makes the view read again. Only the
 * microphone test, the capture mode and the last capture error are state of this object. A
 * captured key runs through the shortcut text functions before it reaches the store.
 */
#include "voice/settings/VoiceDeviceSettingsModel.h"

#include "stores/SettingsStore.h"
#include "voice/audio/AudioEngine.h"
#include "voice/shortcut/PushToTalkBinding.h"
#include "voice/shortcut/ShortcutText.h"

#include <QMediaDevices>

namespace corvane::voice {

namespace {

// Builds the list for the view with the default entry first, so it has one entry even when no
// device is present.
QVariantList devicesOf(const QList<QAudioDevice> &devices, const QString &defaultLabel,
                       const std::function<QString(const QString &)> &numbered)
{
    QVariantList result{
        QVariantMap{{QStringLiteral("id"), QString()}, {QStringLiteral("label"), defaultLabel}}};
    int index = 0;
    // The index counts named devices too, so a nameless device gets its position: with a name on
    // the first and none on the second, the second is labelled with "2".
    for (const QAudioDevice &device : devices) {
        ++index;
        const QString label = device.description().trimmed().isEmpty()
                                  ? numbered(QString::number(index))
                                  : device.description();
        result.append(QVariantMap{{QStringLiteral("id"), QString::fromUtf8(device.id())},
                                  {QStringLiteral("label"), label}});
    }
    return result;
}

} // namespace

VoiceDeviceSettingsModel::VoiceDeviceSettingsModel(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_c(std::move(collaborators))
{
    // The store reports changes to other settings as well, so the fields shown here are compared
    // first. The locale is among them because the texts are translated when read.
    m_watch =
        m_c.settings.subscribe([this](const SettingsState &next, const SettingsState &previous) {
            if (next.micDeviceId != previous.micDeviceId ||
                next.outputDeviceId != previous.outputDeviceId ||
                next.pushToTalkShortcut != previous.pushToTalkShortcut ||
                next.pushToTalkRegistrationStatus != previous.pushToTalkRegistrationStatus ||
                next.pushToTalkRegistrationError != previous.pushToTalkRegistrationError ||
                next.localePreference != previous.localePreference)
                emit changed();
        });
    // The lists come from static functions, but the change signals need an instance. As a child it
    // lives as long as the model.
    auto *devices = new QMediaDevices(this);
    connect(devices, &QMediaDevices::audioInputsChanged, this,
            &VoiceDeviceSettingsModel::devicesChanged);
    connect(devices, &QMediaDevices::audioOutputsChanged, this,
            &VoiceDeviceSettingsModel::devicesChanged);
    // While a test runs the level is read every 50 ms, about 20 times a second. The timer is
    // started by the toggle, not here.
    m_levelTimer.setInterval(50);
    connect(&m_levelTimer, &QTimer::timeout, this, [this] {
        m_level = m_c.audio ? m_c.audio->inputLevel() : 0.0;
        emit levelChanged();
    });
}

// The engine is only pointed to and can outlive this model, so a test still running has to be
// ended here.
VoiceDeviceSettingsModel::~VoiceDeviceSettingsModel()
{
    if (m_testing && m_c.audio)
        m_c.audio->stopMicrophoneTest();
}

// Without a translator the key itself is returned, so a text is still shown.
QString VoiceDeviceSettingsModel::t(const QString &key, const QVariantMap &values) const
{
    return m_c.translate ? m_c.translate(key, values) : key;
}

QVariantList VoiceDeviceSettingsModel::inputDevices() const
{
    return devicesOf(
        QMediaDevices::audioInputs(), t(QStringLiteral("common.default")),
        [this](const QString &id) {
            return t(QStringLiteral("settings.audio.deviceLabelMic"), {{QStringLiteral("id"), id}});
        });
}

QVariantList VoiceDeviceSettingsModel::outputDevices() const
{
    return devicesOf(QMediaDevices::audioOutputs(), t(QStringLiteral("common.default")),
                     [this](const QString &id) {
                         return t(QStringLiteral("settings.audio.deviceLabelSpeaker"),
                                  {{QStringLiteral("id"), id}});
                     });
}

QString VoiceDeviceSettingsModel::inputDevice() const
{
    return m_c.settings.state().micDeviceId.value_or(QString());
}

QString VoiceDeviceSettingsModel::outputDevice() const
{
    return m_c.settings.state().outputDeviceId.value_or(QString());
}

QString VoiceDeviceSettingsModel::micTestKey() const
{
    return m_testing ? QStringLiteral("settings.audio.stopMicTest")
                     : QStringLiteral("settings.audio.testMic");
}

// While capturing, the prompt takes the place of the stored shortcut.
QString VoiceDeviceSettingsModel::shortcutText() const
{
    if (m_capturing)
        return t(QStringLiteral("settings.audio.pushToTalkCapture"));
    const auto shown =
        formatShortcut(m_c.settings.state().pushToTalkShortcut, isMacPlatform(m_c.platformName));
    return shown ? *shown : t(QStringLiteral("pushToTalk.unassigned"));
}

// A capture error comes before the registration status and stays until the next capture, key or
// reset clears it. A status such as "idle" gives an empty hint.
QString VoiceDeviceSettingsModel::hint() const
{
    if (!m_captureErrorKey.isEmpty())
        return t(m_captureErrorKey);
    const SettingsState &settings = m_c.settings.state();
    if (settings.pushToTalkRegistrationStatus == QStringLiteral("registered"))
        return t(QStringLiteral("settings.audio.pushToTalkRegistered"));
    // The binding translates its error before storing it, so the text is returned as it is.
    if (settings.pushToTalkRegistrationStatus == QStringLiteral("unsupported") ||
        settings.pushToTalkRegistrationStatus == QStringLiteral("error"))
        return settings.pushToTalkRegistrationError.value_or(QString());
    return {};
}

QString VoiceDeviceSettingsModel::defaultHint() const
{
    // The default is a non-empty constant, so formatting it gives a value and the result can be
    // dereferenced. "Alt+Shift+V" becomes "Option + Shift + V" on a Mac.
    return t(QStringLiteral("settings.audio.pushToTalkDefaultHint"),
             {{QStringLiteral("value"), *formatShortcut(PushToTalkBinding::defaultShortcut,
                                                        isMacPlatform(m_c.platformName))}});
}

void VoiceDeviceSettingsModel::setInputDevice(const QString &id)
{
    // The empty id of the default entry is stored as no id, and the getter turns it back into an
    // empty string.
    m_c.settings.setMicDeviceId(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
    // A running test was started with the earlier id, so it is stopped and started again with the
    // one just stored.
    if (m_testing && m_c.audio) {
        m_c.audio->stopMicrophoneTest();
        m_testing = m_c.audio->startMicrophoneTest(m_c.settings.state().micDeviceId);
    }
}

void VoiceDeviceSettingsModel::setOutputDevice(const QString &id)
{
    m_c.settings.setOutputDeviceId(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
}

void VoiceDeviceSettingsModel::toggleMicTest()
{
    if (m_testing) {
        if (m_c.audio)
            m_c.audio->stopMicrophoneTest();
        m_testing = false;
        m_levelTimer.stop();
        // The level is reset and announced here because the stopped timer will not replace the
        // last reading.
        m_level = 0;
        emit levelChanged();
    } else {
        // Without an engine, or when it refuses to start, the test stays off and the timer is not
        // started.
        m_testing = m_c.audio && m_c.audio->startMicrophoneTest(m_c.settings.state().micDeviceId);
        if (m_testing)
            m_levelTimer.start();
    }
    emit changed();
}

void VoiceDeviceSettingsModel::startCapture()
{
    m_capturing = true;
    m_captureErrorKey.clear();
    emit changed();
}

void VoiceDeviceSettingsModel::stopCapture()
{
    if (!m_capturing)
        return;
    m_capturing = false;
    emit changed();
}

// Takes one key-down. Shift alone leaves an error and keeps capturing, while K with Control and
// Shift stores "CommandOrControl+Shift+K" and ends the capture.
bool VoiceDeviceSettingsModel::captureKey(int key, const QString &text, int modifiers)
{
    if (!m_capturing)
        return false;
    const auto held = Qt::KeyboardModifiers(modifiers);
    const CaptureResult result = captureShortcut(
        {keyNameOf(key, text), held.testFlag(Qt::ControlModifier), held.testFlag(Qt::AltModifier),
         held.testFlag(Qt::ShiftModifier), held.testFlag(Qt::MetaModifier)});
    // Overwritten for each key, so a good key also clears the error of the one before.
    m_captureErrorKey = result.errorKey.value_or(QString());
    if (result.finished)
        m_capturing = false;
    if (result.shortcut)
        m_c.settings.setPushToTalkShortcut(*result.shortcut);
    emit changed();
    return true;
}

// The binding's own reset also synchronises the registration. Without a binding only the setting
// is written.
void VoiceDeviceSettingsModel::resetShortcut()
{
    m_captureErrorKey.clear();
    if (m_c.pushToTalk)
        m_c.pushToTalk->resetShortcut();
    else
        m_c.settings.setPushToTalkShortcut(PushToTalkBinding::defaultShortcut);
    emit changed();
}

} // namespace corvane::voice
