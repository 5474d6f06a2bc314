// The Ask screen's transcript, offscreen: 100 text deltas a second streamed into the last answer
// of a 200-message conversation (the GUI thread's turns while it streams; goal: frames of 16 ms
// at most), opening a 300-message conversation with 20 charts until it is drawn (300 ms) and the
// growth of the peak resident memory meanwhile (150 MB), and laying out a 10,000-character
// answer (5 ms).
// Each figure comes with the GUI thread's CPU time beside the wall time: on a shared machine
// the wall time also counts the waits for a core.
//   zelt_ask_bench [--seconds S] [--only layout|opening|streaming]

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "ZeltCore/util/Calendar.hpp"
#include "ZeltCore/util/Numbers.hpp"
#include "Zeltara/Ask/AnswerTextView.hpp"
#include "Zeltara/Ask/ChatModel.hpp"
#include "Zeltara/Ask/InlineMarkdown.hpp"
#include "Zeltara/Ask/MessageView.hpp"
#include "Zeltara/Ask/TranscriptView.hpp"
#include "Zeltara/Views/Look.hpp"
#include "tests/model/ModelHarness.hpp"

using namespace zeltara;
using Message = ChatModel::Message;

namespace {

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double highest(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

double percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(share * static_cast<double>(values.size())))];
}

std::string ms(double value) { return zelt::numbers::fixed(value, 2) + " ms"; }

// Milliseconds of this thread's CPU time.
double threadCpuMs() {
    timespec time{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_nsec) / 1e6;
}

// Wall and CPU time of a stretch of work.
struct Stopwatch {
    QElapsedTimer wall;
    double cpuStart = threadCpuMs();
    Stopwatch() { wall.start(); }
    double wallMs() const { return static_cast<double>(wall.nsecsElapsed()) / 1e6; }
    double cpuMs() const { return threadCpuMs() - cpuStart; }
};

// An answer's worth of text with the inline marks answers use.
std::string answerText(std::size_t characters, int seed) {
    static const char* const words[] = {"Your", "**LDL cholesterol**", "was", "3.26", "mmol/L", "on", "2016-10-17",
                                        "([lab report](zelt://doc/00aa11bb22cc33dd?page=2))", "and", "*lower*",
                                        "since", "then;", "the", "laboratory's", "limit", "is", "3.0.\n"};
    std::string text;
    for (std::size_t i = static_cast<std::size_t>(seed); text.size() < characters; ++i) {
        text += words[i % std::size(words)];
        text += ' ';
    }
    text.resize(characters);
    return text;
}

zelt::ChatChart chart(int seed) {
    zelt::ChatChart made;
    made.title = "LDL cholesterol " + std::to_string(seed);
    made.kind = "line";
    for (int s = 0; s < 2; ++s) {
        zelt::ChatChart::Series series;
        series.label = s == 0 ? "LDL cholesterol" : "Total cholesterol";
        series.unit = "mmol/L";
        series.origin = "document";
        for (int p = 0; p < 40; ++p) {
            series.points.push_back({std::to_string(2000 + p / 2) + (p % 2 ? "-09-15" : "-03-15"),
                                     2.5 + ((p * 7 + seed + s) % 20) / 10.0, "Lab report", std::nullopt, std::nullopt});
        }
        made.series.push_back(std::move(series));
    }
    return made;
}

// `count` messages, questions and answers in turn; `charts` answers, every seventh, carry a chart.
std::vector<Message> conversation(int count, int charts) {
    std::vector<Message> messages;
    for (int i = 0; i < count; ++i) {
        const bool question = i % 2 == 0;
        Message message(question ? "user" : "assistant",
                        question ? "How has my cholesterol changed?" : answerText(600, i), false);
        if (!question && (i / 2) % 7 == 0 && (i / 2) / 7 < charts) {
            message.steps.push_back(zelt::ChatStep("show_chart", "Charted LDL cholesterol", "{}", "", chart(i)));
        }
        messages.push_back(std::move(message));
    }
    return messages;
}

// Kilobytes of the process's peak resident memory; `reset` starts a new peak (Linux).
long peakKiB(bool reset) {
    if (reset) std::ofstream("/proc/self/clear_refs") << "5";
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

struct Screen {
    test::Harness harness;
    ChatModel chat;
    TranscriptView* view = nullptr;

    Screen() {
        AppModel& model = harness.startAndSettle();
        MessageContext context;
        context.document = [](const std::string&) { return std::optional<DocRow>(); };
        context.open = [](const std::string&, std::optional<std::int64_t>) {};
        context.followUp = [](const std::string&) {};
        context.link = [](const std::string&) {};
        context.defaults = &model.defaults();
        context.now = [] { return zelt::calendar::localMidnight(2026, 11, 20).value(); };
        context.copy = [](const QString&) {};
        view = new TranscriptView(chat, context);
        view->resize(1100, 800);
        view->show();
        QApplication::processEvents();
    }
    ~Screen() {
        delete view;
        QApplication::processEvents();
    }
};

// 100 deltas a second for `seconds` into the last answer; every turn of the event loop timed.
void streaming(double seconds) {
    Screen screen;
    std::vector<Message> messages = conversation(199, 0);
    messages.emplace_back("assistant", "", false);
    screen.chat.chatBusy = true;
    screen.chat.chatMessages = messages;
    screen.view->syncNow();
    QApplication::processEvents();

    const std::string delta = answerText(60, 3);
    int sent = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        messages.back().text += delta.substr(0, 6 + static_cast<std::size_t>(sent % 7) * 7);
        screen.chat.chatMessages = messages;  // as the model applies each streamed delta
        ++sent;
    });
    ticker.start(10);
    std::vector<double> turns, cpu;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < static_cast<qint64>(seconds * 1000)) {
        const Stopwatch turn;
        QApplication::processEvents(QEventLoop::AllEvents);
        const double spent = turn.wallMs();
        if (spent > 0.05) {  // a turn that did something
            turns.push_back(spent);
            cpu.push_back(turn.cpuMs());
        }
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    ticker.stop();
    screen.chat.chatBusy = false;
    std::cout << "Streaming into 200 messages: " << sent << " deltas in " << zelt::numbers::fixed(seconds, 0)
              << " s, " << turns.size() << " busy turns; median " << ms(median(turns)) << ", 99th percentile "
              << ms(percentile(turns, 0.99)) << ", longest " << ms(highest(turns)) << " (goal: 16 ms); CPU median "
              << ms(median(cpu)) << ", 99th percentile " << ms(percentile(cpu, 0.99)) << ", longest " << ms(highest(cpu))
              << "\n";
}

// Opening the conversation: shown, laid out and drawn.
void opening(int runs) {
    Screen screen;
    const std::vector<Message> messages = conversation(300, 20);
    std::vector<double> times, cpu;
    long grown = 0;
    for (int run = 0; run < runs; ++run) {
        screen.chat.chatMessages = std::vector<Message>();
        screen.view->syncNow();
        QApplication::processEvents();
        const long before = peakKiB(true);
        const Stopwatch clock;
        screen.chat.chatMessages = messages;
        screen.view->syncNow();
        screen.view->grab();
        times.push_back(clock.wallMs());
        cpu.push_back(clock.cpuMs());
        grown = std::max(grown, peakKiB(false) - before);
    }
    const auto charts = std::count_if(messages.begin(), messages.end(), [](const Message& m) { return !m.steps.empty(); });
    std::cout << "Opening 300 messages with " << charts << " charts: median " << ms(median(times)) << ", slowest "
              << ms(highest(times)) << " (goal: 300 ms), CPU median " << ms(median(cpu)) << "; peak memory grew by "
              << zelt::numbers::fixed(static_cast<double>(grown) / 1024, 1) << " MiB (goal: 150 MB)\n";
}

// A 10,000-character answer: its runs set and its height at the column's width.
void layingOut(int runs) {
    AnswerTextView view([](const std::string&) {});
    view.resize(860, 400);
    view.show();
    QApplication::processEvents();
    std::vector<double> times, cpu;
    for (int run = 0; run < runs; ++run) {
        const std::string text = answerText(10'000, run);
        const Stopwatch clock;
        view.setRuns(ask::answerRuns(text), SystemColor::text);
        const int height = view.heightForWidth(860);
        times.push_back(clock.wallMs());
        cpu.push_back(clock.cpuMs());
        if (height <= 0) std::cerr << "no height\n";
    }
    std::cout << "A 10,000-character answer laid out: median " << ms(median(times)) << ", slowest "
              << ms(highest(times)) << " (goal: 5 ms), CPU median " << ms(median(cpu)) << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    double seconds = 5;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) seconds = std::max(1.0, std::atof(argv[++i]));
        if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) only = argv[++i];
    }
    zelt::calendar::pinLocalZone();  // as the application does
    QApplication app(argc, argv);
    look::apply(app, Appearance::light);
    if (only.empty() || only == "layout") layingOut(30);
    if (only.empty() || only == "opening") opening(7);
    if (only.empty() || only == "streaming") streaming(seconds);
    return 0;
}
