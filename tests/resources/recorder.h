// A handler that records every call it receives, for tests of delivery order.
#pragma once
#include <cstdint>
#include <vector>

struct Delivery {
    void* entity;
    std::uint32_t message;
    void* argument;
    bool operator==(const Delivery&) const = default;
};

inline std::vector<Delivery>& Deliveries() {
    static std::vector<Delivery> log;
    return log;
}

inline std::int32_t RecordDelivery(void* entity, std::uint32_t message, void* argument) {
    Deliveries().push_back({entity, message, argument});
    return 0;
}

// Only the deliveries of one message.
inline std::vector<Delivery> DeliveriesOf(std::uint32_t message) {
    std::vector<Delivery> out;
    for (const Delivery& d : Deliveries())
        if (d.message == message) out.push_back(d);
    return out;
}
