#pragma once
// The offer window ANGEBOT: a record window on ANGEBOT.DBF (layout _ANGEBOT) in which an offer can
// take its material from a request of VOROVOZ.DBF and its supplier from LIEF.DBF (typed and
// checked, or chosen in the record search), and which shows the offer's price comparison. Opened
// by ANGEBOTDLG (registered as an action).

#include "program/forms/record_window.h"

namespace vorovoz {

class ANGEBOT : public RecordWindow {
public:
    explicit ANGEBOT(const DialogArgs& args);

    static const RecordWindowSettings& settings();
    static host::ArrayRef searchDefinitions();

    // Post-validation of Anfrnr (takes the request's material), Liefname (the supplier must exist)
    // and Preis, Menge_vgl, Wkzkost (the price comparison follows the typed values).
    bool PostValid(const host::ObjectRef& oCtrl);
    // The request or supplier search of the two buttons.
    void Suche(const host::ObjectRef& oButton);
    // The stored offer's price comparison, and Matnr and Ben read-only while it has a request.
    void SatzRefresh();
    // A new offer with the fourteen values of the current one.
    void DuplicateData();

    host::Value aDuplicate = host::Value::array({});
    int nAF = 0;  // VOROVOZ.DBF, order 1 the request number
    int nLI = 0;  // LIEF.DBF, order 1 the supplier's short name

    bool hasMessage(std::string_view name) const override;
    host::Value sendMessage(std::string_view name, const host::Args& args) override;

protected:
    bool openLookups() override;
    void configureFields() override;
    void configureButtons() override;
    void afterMove() override { SatzRefresh(); }
    void duplicateRecord() override { DuplicateData(); }
    void newRecordDefaults() override;
    void stateSteps(int nState) override;

private:
    static const MessageTable<ANGEBOT>& offerMessages();
    void showComparison(double price, double quantity, double toolCost);
    // The comparison of the price, quantity and tool cost the entries show.
    void showShownComparison();
    void lockMaterial(bool readOnly);
    void takeRequest();
};

void ANGEBOTDLG(const host::Value& nDlgMode = {});

}  // namespace vorovoz
