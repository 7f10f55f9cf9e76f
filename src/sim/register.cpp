/*
 * Binds each behaviour name to its function and to the messages it takes, in one pass over a fixed
 * table.
 */
#include "sim/behaviours.h"
#include "world/handlers.h"
#include "world/messages.h"

void RegisterBehaviours() {
    struct Entry {
        const char* name;
        HandlerFunction function;
        // Message bits joined with OR. A behaviour that gains a case for another message needs
        // that bit here too: OTWALK lists MSG_TRIGGER because a trigger starts and stops it, while
        // OWALK has no such case.
        std::uint32_t mask;
    };
    // Rows with mask 0 can still do work: RCTXV acts on MSG_INIT alone, a message no row lists.
    static constexpr Entry table[] = {
        {"OPLAY", BehaviourOPLAY, MSG_TICK},
        {"OPROJ", BehaviourOPROJ, MSG_TICK | MSG_HIT_WALL | MSG_CONTACT | MSG_HIT_FLOOR | MSG_HIT_CEILING},
        {"OWALK", BehaviourOWALK, MSG_TICK | MSG_HIT_WALL | MSG_CONTACT},
        {"OTWALK", BehaviourOTWALK, MSG_TICK | MSG_TRIGGER | MSG_HIT_WALL | MSG_CONTACT},
        {"WTXVER", BehaviourWTXVER, MSG_TICK},
        {"WTAGLI", BehaviourWTAGLI, MSG_TICK | MSG_CONTACT},
        {"WMTXV", BehaviourWMTXV, 0},
        {"WANIM", BehaviourWANIM, MSG_TICK},
        {"WLEN", BehaviourWLEN, MSG_TICK},
        {"WTDOR2", BehaviourWTDOR2, MSG_TICK | MSG_TRIGGER},
        {"RANIM", BehaviourRANIM, MSG_TICK},
        {"RCTXV", BehaviourRCTXV, 0},
        {"RFUP1", BehaviourRFUP1, MSG_TICK},
        {"RTCDOR1", BehaviourRTCDOR1, MSG_TICK | MSG_TRIGGER},
        {"RTDOR2", BehaviourRTDOR2, MSG_TICK | MSG_TRIGGER},
        {"VDEF", BehaviourVDEF, MSG_DRAW},
        {"VROT", BehaviourVROT, MSG_DRAW},
        // The game's own, after the seventeen (their order and indexes stay).
        {"OPICK", BehaviourOPICK, MSG_TICK | MSG_CONTACT},
        {"OSWALK", BehaviourOSWALK, MSG_TICK | MSG_HIT_WALL | MSG_CONTACT},
        {"REXIT", BehaviourREXIT, MSG_TICK},
        {"RGATE", BehaviourRGATE, MSG_TICK},
    };
    // Registers in row order, so new rows belong at the end.
    for (const Entry& e : table) RegisterHandler(e.name, e.function, e.mask);
}
