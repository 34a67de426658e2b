// What the audio-unit files share among themselves: the status codes, the kind codes, the table
// and the host functions of the graph and render files that the one function table lists.
#pragma once
#include <cstdint>

#include "cpu/guest_addr.h"
#include "runtime/audio/status.h"

namespace vh {

struct Environment;
struct AudioUnitTable;
class GuestMemory;

namespace au {

constexpr int32_t kInvalidProperty = -10879;
constexpr int32_t kInvalidParameter = -10878;
constexpr int32_t kInvalidElement = -10877;
constexpr int32_t kFormatNotSupported = -10868;
constexpr int32_t kUninitialized = -10867;
constexpr int32_t kInvalidScope = -10866;
constexpr int32_t kNodeNotFound = -10860;

constexpr uint32_t kRemoteIo = 0x72696F63;       // 'rioc'
constexpr uint32_t kVoiceProcessing = 0x7670696F; // 'vpio'
constexpr uint32_t kMultichannel = 0x6D636D78;    // 'mcmx'
constexpr uint32_t k3dMixer = 0x3364656D;         // '3dem'
constexpr uint32_t kConverter = 0x636F6E76;       // 'conv'
constexpr uint32_t kTypeOutput = 0x61756F75;      // 'auou'
constexpr uint32_t kTypeMixer = 0x61756D78;       // 'aumx'
constexpr uint32_t kTypeConverter = 0x61756663;   // 'aufc'
constexpr uint32_t kManufacturer = 0x6170706C;    // 'appl'

AudioUnitTable& table(Environment& env);
const GuestMemory& mem(Environment& env);
// The component type of a kind code, as descriptions report it.
uint32_t component_type(uint32_t code);
// Writes a 20-byte AudioComponentDescription.
void write_description(Environment& env, GuestAddr at, uint32_t type, uint32_t subtype, uint32_t manufacturer);

}  // namespace au

// The host functions of graphs.cpp and render.cpp, listed in the module's table.
int32_t _NewAUGraph(Environment& env, GuestAddr out);
int32_t _DisposeAUGraph(Environment& env, uint32_t graph);
int32_t _AUGraphAddNode(Environment& env, uint32_t graph, GuestAddr description, GuestAddr out);
int32_t _AUGraphNodeInfo(Environment& env, uint32_t graph, uint32_t node, GuestAddr description, GuestAddr unit_out);
int32_t _AUGraphConnectNodeInput(Environment& env, uint32_t graph, uint32_t source, uint32_t source_bus,
                                 uint32_t dest, uint32_t dest_bus);
int32_t _AUGraphSetNodeInputCallback(Environment& env, uint32_t graph, uint32_t node, uint32_t bus,
                                     GuestAddr callback);
int32_t _AUGraphOpen(Environment& env, uint32_t graph);
int32_t _AUGraphClose(Environment& env, uint32_t graph);
int32_t _AUGraphInitialize(Environment& env, uint32_t graph);
int32_t _AUGraphUninitialize(Environment& env, uint32_t graph);
int32_t _AUGraphStart(Environment& env, uint32_t graph);
int32_t _AUGraphStop(Environment& env, uint32_t graph);
int32_t _AUGraphIsInitialized(Environment& env, uint32_t graph, GuestAddr out);
int32_t _AUGraphIsRunning(Environment& env, uint32_t graph, GuestAddr out);
int32_t _AUGraphGetNodeCount(Environment& env, uint32_t graph, GuestAddr out);
int32_t _AUGraphGetIndNode(Environment& env, uint32_t graph, uint32_t index, GuestAddr out);
int32_t _AUGraphRemoveNode(Environment& env, uint32_t graph, uint32_t node);
int32_t _AUGraphDisconnectNodeInput(Environment& env, uint32_t graph, uint32_t dest, uint32_t dest_bus);
int32_t _AUGraphClearConnections(Environment& env, uint32_t graph);
int32_t _AUGraphUpdate(Environment& env, uint32_t graph, GuestAddr updated);
int32_t _AUGraphIsOpen(Environment& env, uint32_t graph, GuestAddr out);
int32_t _AUGraphGetCPULoad(Environment& env, uint32_t graph, GuestAddr out);
int32_t _AUGraphGetNumberOfInteractions(Environment& env, uint32_t graph, GuestAddr out);
int32_t _AUGraphAddRenderNotify(Environment& env, uint32_t graph, GuestAddr proc, uint32_t refcon);
int32_t _AUGraphRemoveRenderNotify(Environment& env, uint32_t graph, GuestAddr proc, uint32_t refcon);
int32_t _AudioUnitRender(Environment& env, uint32_t unit, GuestAddr flags, GuestAddr time_stamp, uint32_t bus,
                         uint32_t frames, GuestAddr list);

}  // namespace vh
