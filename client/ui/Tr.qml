pragma Singleton
import QtQuick
import Corvane.Ui

// The one way a view gets a text: `Tr.t("key")`, or `Tr.t("key", { name: value })` for a
// template; `Tr.percent(80)` writes a share as the language does ("80%", "%80") for such a
// template. The interface's root hands it the instance's locale. Both read `revision`, so every
// binding that calls them is evaluated again when the language changes.
QtObject {
    property LocaleController locale
    readonly property int revision: locale ? locale.revision : -1

    function t(key: string, values): string {
        if (revision < 0)
            return ""
        return locale.t(key, values ?? {})
    }

    function percent(value: real): string {
        if (revision < 0)
            return ""
        return locale.formatPercent(value)
    }
}
