#pragma once
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "app/settings_store.h"

namespace sorvane::testing {

struct TRaceOutcome {
    int Torn = 0;    // reads that saw A and B of different sessions
    int Failed = 0;  // sessions that threw
};

// One writer stores A=n and B=n in each of 100 sessions while two readers,
// each with a read-only store of its own (threads stand in for programs),
// compare A and B in sessions of their own until the writer is done. The
// store must hold A=0 and B=0 to begin with; Make gives a new store object.
inline TRaceOutcome ReadersBesideAWriter(const std::function<std::unique_ptr<TSettingsStore>()>& Make) {
    std::atomic<bool> writing{true};
    std::atomic<int> torn{0}, failed{0};
    std::thread writer([&] {
        const std::unique_ptr<TSettingsStore> store = Make();
        for (int n = 1; n <= 100; ++n) {
            try {
                TStoreSession session(*store);
                store->WriteInteger("Now", "A", n);
                store->WriteInteger("Now", "B", n);
            } catch (const std::exception&) {
                ++failed;
            }
        }
        writing = false;
    });
    std::vector<std::thread> readers;
    for (int r = 0; r < 2; ++r) {
        readers.emplace_back([&] {
            const std::unique_ptr<TSettingsStore> store = Make();
            store->MakeReadOnly();
            while (writing) {
                try {
                    TStoreSession session(*store);
                    if (store->ReadInteger("Now", "A", -1) != store->ReadInteger("Now", "B", -2)) ++torn;
                } catch (const std::exception&) {
                    ++failed;
                }
            }
        });
    }
    writer.join();
    for (std::thread& t : readers) t.join();
    return {torn.load(), failed.load()};
}

}  // namespace sorvane::testing
