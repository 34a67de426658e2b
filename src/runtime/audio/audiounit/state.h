// The audio units' part of the Environment: the component cells, every unit under its guest
// handle (made directly or by a graph) and the graphs, whose nodes become units when opened.
#pragma once
#include <cstdint>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "cpu/guest_addr.h"
#include "runtime/audio/formats.h"

namespace vh {

enum class AudioUnitKind : uint8_t { Output = 0, Mixer = 1, Converter = 2 };

struct AudioUnitCallback {
  GuestAddr proc = 0;
  uint32_t refcon = 0;
  bool operator==(const AudioUnitCallback&) const = default;
};

struct AudioUnitPropertyListener {
  uint32_t property = 0;
  GuestAddr proc = 0;
  uint32_t refcon = 0;
  bool operator==(const AudioUnitPropertyListener&) const = default;
};

struct AudioUnitConnection {
  uint32_t source = 0;      // unit handle
  uint32_t source_bus = 0;  // kept, not used by the render
};

using AudioUnitAddress = std::pair<uint32_t, uint32_t>;                    // (scope, element)
using AudioUnitParameterKey = std::tuple<uint32_t, uint32_t, uint32_t>;  // (id, scope, element)

struct AudioUnitState {
  std::vector<float> converter_buffer;  // interleaved stereo frames pulled and not yet consumed
  std::vector<AudioUnitCallback> render_notifies;  // in order, duplicates allowed
  std::vector<AudioUnitPropertyListener> property_listeners;  // in order, duplicates allowed
  std::map<AudioUnitAddress, AudioStreamBasicDescription> stream_formats;
  std::map<uint32_t, AudioUnitCallback> render_callbacks;  // by input bus, whatever the scope
  std::map<uint32_t, AudioUnitConnection> connections;     // by destination input bus
  std::map<AudioUnitParameterKey, float> parameters;
  std::map<AudioUnitAddress, uint32_t> enable_io;
  std::map<AudioUnitAddress, uint32_t> should_allocate_buffer;
  uint64_t mixer_stream = 0;  // Output units only
  double sample_time = 0;
  double converter_position = 0;
  uint32_t element_count = 1;
  uint32_t max_frames_per_slice = 1156;  // never 0
  GuestAddr render_scratch = 0;          // lent to AudioUnitRender callers without data pointers
  uint32_t render_scratch_size = 0;
  bool initialized = false;
  bool running = false;
  bool is_3d = false;
  AudioUnitKind kind = AudioUnitKind::Output;
  uint32_t code = 0;  // the component's kind code ('rioc', 'vpio', 'mcmx', '3dem', 'conv')
};

struct AuGraphNode {
  uint32_t id = 0;
  uint32_t type = 0, subtype = 0, manufacturer = 0;
  uint32_t unit = 0;  // 0 while the graph is closed
};

struct AuGraphConnection {
  uint32_t source_node = 0, source_bus = 0, dest_node = 0, dest_bus = 0;
};

struct AuGraphInputCallback {
  uint32_t node = 0, bus = 0;
  AudioUnitCallback callback;
};

struct AuGraphState {
  std::vector<AuGraphNode> nodes;
  std::vector<AuGraphConnection> connections;
  std::vector<AuGraphInputCallback> input_callbacks;
  std::vector<AudioUnitCallback> render_notifies;  // put on the output node's unit while open
  uint32_t next_node_id = 1;
  bool open = false;
  bool initialized = false;
  bool running = false;
};

struct AudioUnitTable {
  std::map<uint32_t, uint32_t> components;  // component cell -> kind code
  std::map<uint32_t, AudioUnitState> units;
  std::map<uint32_t, AuGraphState> graphs;
};

}  // namespace vh
