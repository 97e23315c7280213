#pragma once
#include <string>

#include "app/form.h"
#include "app/memory_store.h"
#include "support/platform_decoder.h"
#include "support/recording_ui.h"

namespace sorvane::testing {

// A dialog without a window over a store in memory; the plug-in file is
// PluginPath (none by default). The user's answers go into Ui.Answers.
struct TFormFixture {
    explicit TFormFixture(std::string PluginPath = std::string()) : Form(Ui, Decoder, Store, std::move(PluginPath)) {}

    int Index(const std::string& Name) const { return Form.IndexOf(Name); }
    // The user types Text into the box and leaves it.
    void Enter(const std::string& Name, const std::string& Text) {
        Form.TextChanged(Index(Name), Text);
        Form.EditExited(Index(Name));
    }
    void Click(const std::string& Name) { Form.ButtonClicked(Index(Name)); }
    void SetCheck(const std::string& Name, bool Checked) { Form.CheckChanged(Index(Name), Checked); }

    TRecordingUi Ui;
    TPlatformDecoder Decoder;
    TMemoryStore Store;
    TForm1 Form;
};

}  // namespace sorvane::testing
