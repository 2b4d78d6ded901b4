/*
 * Gives the browse one navigation interface over either kind of application object: calls go
 * straight to an object that implements it, or through an adapter that turns each call into a
 * named message and converts the answer.
 */
#include "library/browse/vkBrowseServer.h"

#include "library/dialogs/message_table.h"

namespace {

// Sends the navigation messages by name to an object of the application.
class NamedServer : public vkBrowseServer {
public:
    explicit NamedServer(host::ObjectRef object) : object_(std::move(object)) {}
    void Skip(long n) override { send("Skip", {host::Value(n)}); }
    void Goto(long nRecno) override { send("Goto", {host::Value(nRecno)}); }
    void GoTop() override { send("GoTop"); }
    void GoBottom() override { send("GoBottom"); }
    long Recno() override { return long(send("Recno").number()); }
    long OrdKeyNo() override { return long(send("OrdKeyNo").number()); }
    long LastRec() override { return long(send("LastRec").number()); }
    // The message names are EOF and BOF in capitals, unlike the method names.
    bool Eof() override { return send("EOF").logical(); }
    bool Bof() override { return send("BOF").logical(); }
    void Append() override { send("Append"); }
    int dbSelect() override { return int(send("dbSelect").number()); }

private:
    host::Value send(std::string_view name, const host::Args& args = {}) {
        return sendMessage(host::Value(object_), name, args);
    }
    host::ObjectRef object_;
};

}  // namespace

std::shared_ptr<vkBrowseServer> browseServerOf(const host::ObjectRef& object) {
    // The direct interface is tried first, so an object offering both is used without the adapter.
    // A null object fails both casts and gives nullptr.
    if (auto server = std::dynamic_pointer_cast<vkBrowseServer>(object))
        return server;
    if (dynamic_cast<MessageReceiver*>(object.get()))
        return std::make_shared<NamedServer>(object);
    return nullptr;
}
