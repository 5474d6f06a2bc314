#include "Zeltara/Ask/ChatModel.hpp"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <utility>

#include "ZeltCore/agent/BriefingFailed.hpp"
#include "ZeltCore/agent/ChatAgent.hpp"
#include "ZeltCore/agent/ChatReadError.hpp"
#include "ZeltCore/library/Library.hpp"
#include "ZeltCore/processing/OpenAIError.hpp"
#include "ZeltCore/util/AtomicFile.hpp"
#include "ZeltCore/util/Cancelled.hpp"
#include "ZeltCore/util/Text.hpp"
#include "ZeltCore/voice/VoiceSession.hpp"
#include "Zeltara/Ask/AskTexts.hpp"
#include "Zeltara/Ask/ChatVoice.hpp"
#include "Zeltara/Model/AppModel.hpp"
#include "Zeltara/Model/RefusalText.hpp"
#include "Zeltara/Background/BackgroundJob.hpp"

namespace zeltara {

struct ChatModel::Outcome {
    enum class Kind { answered, stopped, failed };
    Kind kind = Kind::stopped;
    std::string text;  // the answer, or the error's description
    std::optional<std::string> readFailure;  // the failed read that kept the question from the model
};

ChatModel::ChatModel() : ChatModel(Options()) {}

ChatModel::ChatModel(Options options)
    : chat(zelt::ChatTranscript(untitled)), options_(std::move(options)) {
    // The toolbar follows whether there are messages, not every streamed piece.
    chatMessages.onChange(this, [this] {
        if (hasMessages() != hadMessages_) stateMayHaveChanged();
    });
    chatBusy.onChange(this, [this] { stateMayHaveChanged(); });
    chatList.onChange(this, [this] { stateMayHaveChanged(); });
    voiceState.onChange(this, [this] { stateMayHaveChanged(); });
    voice_ = std::make_unique<ChatVoice>(*this, options_.voice, options_.audioBackend);
}

ChatModel::~ChatModel() {
    if (answerStop_) answerStop_->request_stop();
    // Ends a live voice conversation while the conversation it writes into still exists.
    voice_.reset();
}

void ChatModel::noteTurn(const std::string& role, const std::string& text) {
    // A spoken question reaches an agent that exists; a spoken answer makes one, so that the
    // next typed question continues the conversation.
    const std::shared_ptr<zelt::ChatAgent> agent = role == "user" ? agent_ : ensureAgent();
    if (agent) agent->note(role, text);
}

void ChatModel::startVoice() {
    if (model_) voice_->start(*model_);
}

void ChatModel::stopVoice() { voice_->stop(); }

bool ChatModel::voiceLive() const { return voice_->live(); }

void ChatModel::setTalking(bool talking) { voice_->setTalking(talking); }

void ChatModel::setVoiceMuted(bool muted) { voice_->setMuted(muted); }

void ChatModel::dismissVoiceError() { voice_->dismissError(); }

void ChatModel::showVoiceForPicture(zelt::VoiceState state, float input, float output, bool pushToTalk, bool talking) {
    voice_->showForPicture(state, input, output, pushToTalk, talking);
}

void ChatModel::attach(AppModel& model) {
    model_ = &model;
    chat = zelt::ChatTranscript(untitled, clock());
    model.library.onChange(this, [this] { libraryChanged(); });
    libraryChanged();
}

const zelt::Clock& ChatModel::clock() const {
    static const zelt::Clock machine = zelt::systemClock();
    return model_ ? model_->clock().source() : machine;
}

std::optional<zelt::ChatStore> ChatModel::store() const {
    if (!model_ || !model_->library()) return std::nullopt;
    return zelt::ChatStore(model_->library()->paths());
}

void ChatModel::libraryChanged() {
    // The agent reads the library it was made on; another library needs another agent. Neither
    // it nor the voice keeps a closed library open, which would keep its rebuild from it.
    agent_.reset();
    agentLibrary_.reset();
    voice_->letGoOfLibrary();
    loggedUnreadable_.clear();
    loggedFolderFailure_.reset();
    showListing({});
    const auto files = store();
    if (!files) return;
    // Listed on the files' worker like every later listing (hundreds of conversations take a
    // second); what is asked of the list after this, as opening the newest, waits its turn.
    onFiles([files = *files] { return files.listing(); },
            [](ChatModel& model, zelt::ChatStore::Listing listing) { model.showListing(std::move(listing)); });
}

void ChatModel::showListing(zelt::ChatStore::Listing listing) {
    // Every listing reads every file again, so the log names each failure once, not per save.
    if (model_) {
        for (const auto& file : listing.unreadable) {
            if (loggedUnreadable_.insert(file).second) {
                model_->append("Could not read the saved conversation " + file.string() +
                               "; it is left out of the Ask history and kept as it is.");
            }
        }
        if (listing.folderFailure && listing.folderFailure != loggedFolderFailure_) {
            const auto files = store();
            model_->append("Could not list the saved conversations in " +
                           (files ? files->directory().string() : std::string("the chats folder")) + ": " +
                           *listing.folderFailure);
        }
    }
    loggedFolderFailure_ = listing.folderFailure;
    chatListProblem = ask::historyProblem(listing.unreadable.size(), listing.folderFailure.has_value());
    chatList = std::move(listing.conversations);
}

void ChatModel::stateMayHaveChanged() {
    hadMessages_ = hasMessages();
    notifyStateChanged();
}

template <class Work, class Then>
void ChatModel::onFiles(Work work, Then then) {
    ++filesPending_;
    QPointer<ChatModel> self(this);
    files_.post([work = std::move(work), then = std::move(then), self](std::stop_token) mutable {
        auto result = std::make_shared<decltype(work())>(work());
        onMainThread(self, [then = std::move(then), result](ChatModel& model) mutable {
            --model.filesPending_;
            then(model, std::move(*result));
        });
    });
}

void ChatModel::advance() { chatRevision = chatRevision() + 1; }

void ChatModel::append(Message message) {
    chatMessages.update([&](std::vector<Message>& messages) { messages.push_back(std::move(message)); });
}

void ChatModel::editMessage(const std::string& id, const std::function<void(Message&)>& change) {
    auto& messages = chatMessages();
    const auto found = std::find_if(messages.begin(), messages.end(), [&](const Message& m) { return m.id == id; });
    if (found == messages.end()) return;
    const auto index = std::size_t(found - messages.begin());
    chatMessages.update([&](std::vector<Message>& all) { change(all[index]); });
    advance();
}

std::shared_ptr<zelt::ChatAgent> ChatModel::ensureAgent() {
    if (!model_ || !model_->library()) return nullptr;
    if (!agent_) {
        try {
            agentLibrary_ = model_->library();
            zelt::OpenAIClient::Options client = options_.client;
            client.onNotice = [self = QPointer<ChatModel>(this)](const std::string& notice) {
                onMainThread(self, [notice](ChatModel& model) {
                    if (model.chatBusy()) model.waitNotice = notice;
                });
            };
            agent_ = std::make_shared<zelt::ChatAgent>(*agentLibrary_, model_->settings(), std::move(client));
        } catch (const std::exception&) {
            agentLibrary_.reset();
            return nullptr;
        }
    }
    // The settings reach the agent on its worker, just before each question.
    return agent_;
}

void ChatModel::sendChat(const std::string& question) {
    if (!model_ || !model_->library()) return;
    if (chatBusy()) return;
    // During a voice conversation the question goes into it, and the answer comes spoken.
    if (voice_->live()) {
        voice_->ask(question);
        return;
    }
    // The settings already held; read again off the main thread for the next time.
    const zelt::Settings settings = model_->settings();
    model_->refreshSettings();

    append(Message("user", question, false, clock()));
    Message answer("assistant", "", false, clock());
    // A failure that ends the question here still moves the screen to it.
    if (!settings.hasAPIKey()) {
        answer.text = zelt::VoiceSession::missingKey;
        answer.isError = true;
        append(std::move(answer));
        advance();
        return;
    }
    const std::shared_ptr<zelt::ChatAgent> agent = ensureAgent();
    if (!agent) {
        answer.text = databaseFailed;
        answer.isError = true;
        append(std::move(answer));
        advance();
        return;
    }
    const std::string answerID = answer.id;
    answerID_ = answerID;
    append(std::move(answer));
    waitNotice = std::nullopt;
    chatBusy = true;
    advance();

    if (answerStop_) answerStop_->request_stop();
    auto stop = std::make_shared<std::stop_source>();
    answerStop_ = stop;
    const std::uint64_t task = ++answers_;
    QPointer<ChatModel> self(this);
    asker_.post([agent, settings, question, answerID, stop, self, task](std::stop_token worker) {
        std::stop_callback relay(worker, [stop] { stop->request_stop(); });
        const auto onStep = [self, answerID](const zelt::ChatStep& step) {
            onMainThread(self, [answerID, step](ChatModel& model) {
                if (model.cutAnswerID_ == answerID) return;
                model.editMessage(answerID, [&](Message& message) { message.steps.push_back(step); });
            });
        };
        const auto onDelta = [self, answerID](const std::string& delta) {
            onMainThread(self, [answerID, delta](ChatModel& model) {
                if (model.cutAnswerID_ == answerID) return;
                model.editMessage(answerID, [&](Message& message) {
                    if (delta == zelt::ChatAgent::discardDelta) {
                        message.text.clear();
                    } else {
                        message.text += delta;
                    }
                });
            });
        };
        Outcome outcome;
        try {
            agent->settings = settings;
            outcome.text = agent->ask(question, onStep, onDelta, stop->get_token());
            outcome.kind = Outcome::Kind::answered;
        } catch (const zelt::Cancelled&) {
            outcome.kind = Outcome::Kind::stopped;
        } catch (const zelt::BriefingFailed& error) {
            outcome.kind = Outcome::Kind::failed;
            outcome.text = error.what();
            outcome.readFailure = error.failure();
        } catch (const zelt::OpenAIError& error) {
            // A refused key is told as processing tells it, with where the key is set.
            outcome.kind = Outcome::Kind::failed;
            outcome.text = refusalText(error, {}).value_or(error.what());
        } catch (const std::exception& error) {
            outcome.kind = Outcome::Kind::failed;
            outcome.text = error.what();
        }
        onMainThread(self, [task, answerID, outcome](ChatModel& model) { model.answerEnded(task, answerID, outcome); });
    });
}

void ChatModel::libraryReadFailed(const std::string& failure) {
    if (model_) model_->logReadFailures({failure});
}

void ChatModel::answerEnded(std::uint64_t task, const std::string& answerID, const Outcome& outcome) {
    const auto finish = [this, task, answerID, outcome] {
        switch (outcome.kind) {
            case Outcome::Kind::answered: {
                const auto split = zelt::ChatAgent::splitFollowUps(outcome.text);
                editMessage(answerID, [&](Message& message) {
                    message.text = split.text;
                    message.followUps = split.followUps;
                });
                break;
            }
            case Outcome::Kind::stopped:
                // An answer cut short by leaving or quitting has its note already.
                if (cutAnswerID_ == answerID) break;
                editMessage(answerID, [](Message& message) { message.text = ask::stoppedAnswer(message.text); });
                break;
            case Outcome::Kind::failed:
                // An answer cut short meanwhile keeps its note.
                if (cutAnswerID_ == answerID) break;
                editMessage(answerID, [&](Message& message) {
                    // Text already shown is kept, marked as cut off, as a stopped answer is.
                    if (message.text.empty()) {
                        message.text = outcome.text;
                        message.isError = true;
                    } else {
                        message.text = ask::cutOffByFailure(message.text, outcome.text);
                    }
                });
                break;
        }
        // An answer of a conversation left meanwhile must not end the answer that runs now.
        if (task == answers_) {
            chatBusy = false;
            waitNotice = std::nullopt;
            answerStop_.reset();
            answerID_.clear();
        }
        advance();
        persistChat(false);
        // Last: damage closes the library, which the conversation then lets go of.
        if (outcome.readFailure) libraryReadFailed(*outcome.readFailure);
    };
    if (outcome.kind == Outcome::Kind::answered && options_.finalDelay.count() > 0) {
        QTimer::singleShot(options_.finalDelay, this, finish);
    } else {
        finish();
    }
}

void ChatModel::stopAnswer() {
    if (answerStop_) answerStop_->request_stop();
}

void ChatModel::cutShort() {
    if (chatBusy() && !answerID_.empty() && cutAnswerID_ != answerID_) {
        cutAnswerID_ = answerID_;
        editMessage(answerID_, [](Message& message) { message.text = ask::cutShortAnswer(message.text); });
    }
    stopAnswer();
}

void ChatModel::persistChat(bool force) { persistWith(force, SaveFailure::log); }

namespace {

struct Written {
    std::optional<std::string> error;
    zelt::ChatStore::Listing listing;
};

// Saves (when given) and lists again, whatever the save did.
Written writeAndList(const zelt::ChatStore& files, const std::optional<zelt::ChatTranscript>& transcript) {
    Written written;
    if (transcript) {
        try {
            files.save(*transcript);
        } catch (const std::exception& error) {
            written.error = error.what();
        }
    }
    written.listing = files.listing();
    return written;
}

const std::string renameFailed = "Could not rename the conversation: ";
const std::string openFailed = "Could not open the conversation: ";

// A saved conversation, nothing where no file has its id, or why its file does not read.
struct Loaded {
    std::optional<zelt::ChatTranscript> transcript;
    std::optional<std::string> failure;
};

Loaded loadOrSayWhy(const zelt::ChatStore& files, const std::string& id) {
    try {
        return {files.load(id), std::nullopt};
    } catch (const zelt::ChatReadError& failure) {
        return {std::nullopt, std::string(failure.what())};
    }
}

}  // namespace

void ChatModel::persistWith(bool force, SaveFailure failure) {
    if (!force && !(model_ && model_->settings().saveChats)) return;
    const auto files = store();
    if (!files) return;
    std::vector<Message> kept;
    for (const Message& message : chatMessages()) {
        if (!message.text.empty()) kept.push_back(message);
    }
    const auto firstQuestion =
        std::find_if(kept.begin(), kept.end(), [](const Message& message) { return message.role == "user"; });
    if (firstQuestion == kept.end()) return;
    // Leaving a conversation as it was opened or last saved writes nothing: a save would only
    // give it a new update time and move it to the top of the list. A failed save is retried.
    if (!force && kept == chat().messages && unsavedID_ != chat().id) return;
    const std::string question = firstQuestion->text;
    chat.modify([&](zelt::ChatTranscript& transcript) {
        if (transcript.title == untitled) transcript.title = ask::titleFromQuestion(question, 70, true);
        transcript.messages = std::move(kept);
        transcript.updatedAt = clock()();
    });
    std::optional<zelt::ChatTranscript> transcript = chat();
    onFiles([files = *files, transcript] { return writeAndList(files, transcript); },
            [failure, id = transcript->id](ChatModel& model, Written written) {
                if (written.error) {
                    model.unsavedID_ = id;
                } else if (model.unsavedID_ == id) {
                    model.unsavedID_.clear();
                }
                if (written.error && model.model_) {
                    if (failure == SaveFailure::log) {
                        model.model_->append("Could not save the conversation: " + *written.error);
                    } else {
                        model.model_->alertMessage = renameFailed + *written.error;
                    }
                }
                model.showListing(std::move(written.listing));
            });
}

zelt::ChatTranscript ChatModel::currentTranscript() const {
    zelt::ChatTranscript transcript = chat();
    transcript.messages = chatMessages();
    if (transcript.title == untitled) {
        const auto first = std::find_if(transcript.messages.begin(), transcript.messages.end(),
                                        [](const Message& message) { return message.role == "user"; });
        if (first != transcript.messages.end()) transcript.title = ask::titleFromQuestion(first->text, 70, false);
    }
    return transcript;
}

std::string ChatModel::markdown() const { return zelt::ChatStore::markdown(currentTranscript()); }

void ChatModel::newChat() {
    cutShort();
    stopVoice();
    persistChat(false);
    if (agent_) agent_->reset();
    chatMessages = std::vector<Message>();
    chat = zelt::ChatTranscript(untitled, clock());
    chatBusy = false;
    advance();
}

void ChatModel::openChat(const std::string& id) {
    if (id == chat().id) return;
    const auto files = store();
    if (!files) return;
    onFiles([files = *files, id] { return loadOrSayWhy(files, id); },
            [files = *files](ChatModel& model, Loaded loaded) {
                if (!loaded.failure) {
                    model.opened(std::move(loaded.transcript));
                    return;
                }
                // A file that is there but does not read is said where it was asked for and in
                // the log; the list, read again, names it among those that do not read.
                if (model.model_) {
                    model.model_->append(openFailed + *loaded.failure);
                    model.model_->alertMessage = openFailed + *loaded.failure;
                }
                model.onFiles([files] { return files.listing(); },
                              [](ChatModel& again, zelt::ChatStore::Listing listing) {
                                  again.showListing(std::move(listing));
                              });
            });
}

void ChatModel::opened(std::optional<zelt::ChatTranscript> loaded) {
    // A file that is gone (deleted meanwhile) leaves the conversation on screen as it is.
    if (!loaded || loaded->id == chat().id) return;
    cutShort();
    stopVoice();
    persistChat(false);
    chatMessages = loaded->messages;
    chat = std::move(*loaded);
    chatBusy = false;
    if (const auto agent = ensureAgent()) {
        std::vector<std::pair<std::string, std::string>> history;
        for (const Message& message : chatMessages()) history.emplace_back(message.role, message.text);
        agent->restore(history);
    }
    advance();
}

void ChatModel::openNewest() {
    // After the listing that the files' worker may still be doing.
    onFiles([] { return true; }, [](ChatModel& model, bool) {
        if (!model.chatList().empty()) model.openChat(model.chatList().front().id);
    });
}

void ChatModel::deleteChat(const std::string& id) {
    if (id == chat().id) {
        stopAnswer();
        // The voice conversation's closing save happens before the file goes.
        stopVoice();
        if (agent_) agent_->reset();
        chatMessages = std::vector<Message>();
        chat = zelt::ChatTranscript(untitled, clock());
        advance();
    }
    const auto files = store();
    if (!files) {
        showListing({});
        return;
    }
    onFiles(
        [files = *files, id] {
            files.remove(id);
            return files.listing();
        },
        [](ChatModel& model, zelt::ChatStore::Listing listing) { model.showListing(std::move(listing)); });
}

void ChatModel::renameChat(const std::string& id, const std::string& title) {
    const auto files = store();
    if (!files) return;
    const auto trimmed = zelt::text::nilIfBlank(title);
    if (!trimmed) return;
    if (id == chat().id) {
        chat.modify([&](zelt::ChatTranscript& transcript) { transcript.title = *trimmed; });
        persistWith(true, SaveFailure::alert);
        return;
    }
    // Another conversation keeps its update time, and so its place in the list.
    onFiles(
        [files = *files, id, name = *trimmed] {
            Loaded loaded = loadOrSayWhy(files, id);
            // One that does not read is not written over: the rename fails and says why.
            if (loaded.failure) return std::optional<Written>(Written{loaded.failure, files.listing()});
            if (!loaded.transcript) return std::optional<Written>();
            loaded.transcript->title = name;
            return std::optional<Written>(writeAndList(files, loaded.transcript));
        },
        [](ChatModel& model, std::optional<Written> written) {
            if (!written) return;
            if (written->error && model.model_) model.model_->alertMessage = renameFailed + *written->error;
            model.showListing(std::move(written->listing));
        });
}

void ChatModel::exportConversation() {
    const zelt::ChatTranscript transcript = currentTranscript();
    if (!options_.chooseExportFile) return;
    std::optional<std::filesystem::path> medical;
    if (model_ && model_->library()) medical = model_->library()->paths().root();
    const auto target = options_.chooseExportFile(ask::exportFileName(transcript.title), medical);
    if (!target) return;
    onFiles(
        [target = *target, text = zelt::ChatStore::markdown(transcript)]() -> std::optional<std::string> {
            try {
                zelt::writeFileAtomically(target, text);
                return std::nullopt;
            } catch (const std::exception& error) {
                return std::string(error.what());
            }
        },
        [](ChatModel& model, std::optional<std::string> error) {
            if (error && model.model_) model.model_->alertMessage = "Could not export the conversation: " + *error;
        });
}

}  // namespace zeltara
