// Audio unit graphs: bookkeeping over units. Nodes are component descriptions that become units
// when the graph opens; the graph's connections and input callbacks are copied into those units'
// maps, and the render chain follows them from there.
#include <algorithm>
#include <string>

#include "cpu/memory.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/audio/audiofile/parser.h"
#include "runtime/audio/audiounit/audiounit.h"
#include "runtime/audio/audiounit/internal.h"
#include "runtime/audio/audiounit/state.h"

namespace vh {

using namespace au;

namespace {

// The pointer goes into the table's own entry, so writes through it change the stored graph, and
// it is dead once _DisposeAUGraph erases the handle. An unknown handle gives null, which each
// caller turns into its own status.
AuGraphState* find_graph(Environment& env, uint32_t handle) {
  auto& graphs = table(env).graphs;
  auto it = graphs.find(handle);
  return it == graphs.end() ? nullptr : &it->second;
}

// Searches by id, not position, since a removal shifts positions but not ids. The pointer goes
// into g.nodes, so adding or removing a node can invalidate it.
AuGraphNode* find_node(AuGraphState& g, uint32_t id) {
  auto it = std::find_if(g.nodes.begin(), g.nodes.end(), [&](const AuGraphNode& n) { return n.id == id; });
  return it == g.nodes.end() ? nullptr : &*it;
}

// A subtype of 0 makes a RemoteIO unit. Only the unit gets the substituted code: the node keeps
// its 0, and _AUGraphNodeInfo reports it back.
uint32_t node_unit_code(const AuGraphNode& n) { return n.subtype == 0 ? kRemoteIo : n.subtype; }

// The unit of the graph's output node (its head); 0 while closed or without one.
uint32_t head_unit(const AuGraphState& g) {
  // With several output nodes, the first in list order is the head.
  for (const AuGraphNode& n : g.nodes)
    if (n.type == kTypeOutput) return n.unit;
  return 0;
}

// Copies the graph's connections and input callbacks into its nodes' units; entries the app set
// on the units directly stay unless a graph entry for the same bus replaces them.
void au_graph_apply(Environment& env, uint32_t handle) {
  AuGraphState* g = find_graph(env, handle);
  if (!g) return;
  const std::vector<AuGraphConnection> connections = g->connections;
  const std::vector<AuGraphInputCallback> callbacks = g->input_callbacks;
  for (const AuGraphConnection& c : connections) {
    // The graph stores node ids and the units store unit handles, so ids are resolved on every
    // call: a close and reopen gives the nodes new units. A connection from node 1 bus 0 to node 2
    // bus 3 becomes connections[3] = {unit of node 1, 0} in node 2's unit.
    const AuGraphNode* source = find_node(*g, c.source_node);
    const AuGraphNode* dest = find_node(*g, c.dest_node);
    AudioUnitState* u = dest ? audio_unit_find(env, dest->unit) : nullptr;
    if (source && u) u->connections[c.dest_bus] = {source->unit, c.source_bus};
  }
  for (const AuGraphInputCallback& c : callbacks) {
    const AuGraphNode* node = find_node(*g, c.node);
    AudioUnitState* u = node ? audio_unit_find(env, node->unit) : nullptr;
    if (!u) continue;
    // An entry with procedure 0 means "no callback on this bus": it erases whatever the unit has
    // there, even one the app set directly. The entry stays in the graph's list, so each later
    // apply erases again.
    if (c.callback.proc == 0) u->render_callbacks.erase(c.bus);
    else u->render_callbacks[c.bus] = c.callback;
  }
  // The graph's render notifications go on its output unit, once each.
  if (AudioUnitState* head = audio_unit_find(env, head_unit(*g)))
    for (const AudioUnitCallback& n : g->render_notifies)
      if (std::find(head->render_notifies.begin(), head->render_notifies.end(), n) == head->render_notifies.end())
        head->render_notifies.push_back(n);
}

// The nodes themselves stay. Their unit handle goes back to 0, which is what makes _AUGraphOpen
// create a new unit for them.
void dispose_units(Environment& env, AuGraphState& g) {
  for (AuGraphNode& n : g.nodes) {
    if (n.unit) audio_unit_dispose(env, n.unit);
    n.unit = 0;
  }
}

// Stops (and uninitialises) every node's unit; the graph, or null for a handle that is none.
AuGraphState* stop_units(Environment& env, uint32_t graph, bool uninitialize) {
  AuGraphState* g = find_graph(env, graph);
  if (!g) return nullptr;
  // A node whose unit is not found is skipped.
  for (const AuGraphNode& n : g->nodes)
    if (AudioUnitState* u = audio_unit_find(env, n.unit)) audio_unit_stop(env, *u, uninitialize);
  return g;
}

}  // namespace

int32_t _NewAUGraph(Environment& env, GuestAddr out) {
  // The handle is the address of a 4-byte guest heap block, so it stays distinct from other live
  // graphs' handles until _DisposeAUGraph frees the block.
  const GuestAddr handle = env.heap.alloc(4);
  table(env).graphs.emplace(handle, AuGraphState{});
  mem(env).write_u32(out, handle);
  return kNoErr;
}

int32_t _DisposeAUGraph(Environment& env, uint32_t graph) {
  AuGraphState* g = find_graph(env, graph);
  if (!g) return kParamErr;
  // The order matters: the units go first because the node list holds their handles, and erasing
  // the entry leaves g dangling. The block is freed last, so its address can't come back as a new
  // handle while the old entry is still in the table.
  dispose_units(env, *g);
  table(env).graphs.erase(graph);
  env.heap.free(graph);
  return kNoErr;
}

int32_t _AUGraphAddNode(Environment& env, uint32_t graph, GuestAddr description, GuestAddr out) {
  const GuestMemory& m = mem(env);
  AuGraphNode n;
  n.type = m.read_u32(description);
  n.subtype = m.read_u32(description + 4);
  n.manufacturer = m.read_u32(description + 8);
  // This check comes before the graph lookup, so an unserved component pair goes to
  // env_guest_crash even when the graph handle is unknown.
  if (!audio_unit_component_code(n.type, n.subtype))
    env_guest_crash(env, "AUGraphAddNode: component type '" + audio_fourcc_text(n.type) + "' subtype '" +
                             audio_fourcc_text(n.subtype) + "' is not implemented yet");
  AuGraphState* g = find_graph(env, graph);
  if (!g) return kParamErr;
  // _AUGraphOpen has already made its pass over the nodes of an open graph, so a node added now
  // needs its unit at once. In a closed graph it waits for the open.
  if (g->open) n.unit = audio_unit_new(env, node_unit_code(n));
  // The counter only goes up, so a removed node's id is not given to a later node.
  n.id = g->next_node_id++;
  g->nodes.push_back(n);
  m.write_u32(out, n.id);
  return kNoErr;
}

int32_t _AUGraphNodeInfo(Environment& env, uint32_t graph, uint32_t node, GuestAddr description, GuestAddr unit_out) {
  AuGraphState* g = find_graph(env, graph);
  // An unknown graph and an unknown node both end as kNodeNotFound.
  const AuGraphNode* n = g ? find_node(*g, node) : nullptr;
  if (!n) return kNodeNotFound;
  if (description) write_description(env, description, n->type, n->subtype, n->manufacturer);
  // Reads 0 while the graph is closed.
  if (unit_out) mem(env).write_u32(unit_out, n->unit);
  return kNoErr;
}

int32_t _AUGraphConnectNodeInput(Environment& env, uint32_t graph, uint32_t source, uint32_t source_bus,
                                 uint32_t dest, uint32_t dest_bus) {
  AuGraphState* g = find_graph(env, graph);
  if (!g) return kParamErr;
  if (!find_node(*g, source) || !find_node(*g, dest)) return kNodeNotFound;
  // An input bus has one source, so a new connection replaces the old one: after 1 to 3 and then 2
  // to 3, both on destination bus 0, only the second is left. One source may still feed several
  // inputs.
  std::erase_if(g->connections,
                [&](const AuGraphConnection& c) { return c.dest_node == dest && c.dest_bus == dest_bus; });
  g->connections.push_back({source, source_bus, dest, dest_bus});
  // In a closed graph the connection is only recorded, and _AUGraphOpen copies it into the units.
  if (g->open) au_graph_apply(env, graph);
  return kNoErr;
}

int32_t _AUGraphSetNodeInputCallback(Environment& env, uint32_t graph, uint32_t node, uint32_t bus,
                                     GuestAddr callback) {
  AudioUnitCallback cb;
  if (callback) cb = {mem(env).read_u32(callback), mem(env).read_u32(callback + 4)};
  AuGraphState* g = find_graph(env, graph);
  if (!g) return kParamErr;
  if (!find_node(*g, node)) return kNodeNotFound;
  // One entry per node and bus: the new one replaces the old. An entry with procedure 0 is kept
  // too, because au_graph_apply needs it to erase the unit's callback.
  std::erase_if(g->input_callbacks, [&](const AuGraphInputCallback& c) { return c.node == node && c.bus == bus; });
  g->input_callbacks.push_back({node, bus, cb});
  if (g->open) au_graph_apply(env, graph);
  return kNoErr;
}

int32_t _AUGraphOpen(Environment& env, uint32_t graph) {
  AuGraphState* g = find_graph(env, graph);
  if (!g) return kParamErr;
  // Nodes that already have a unit keep it, so opening an open graph just applies its entries
  // again.
  for (AuGraphNode& n : g->nodes)
    if (n.unit == 0) n.unit = audio_unit_new(env, node_unit_code(n));
  g->open = true;
  // Runs after the loop because a connection may name a node later in the list, whose unit must
  // exist by then.
  au_graph_apply(env, graph);
  return kNoErr;
}

int32_t _AUGraphClose(Environment& env, uint32_t graph) {
  AuGraphState* g = find_graph(env, graph);
  if (!g) return kNoErr;
  // Nodes, connections and callbacks survive, so the graph can be opened again. The new units have
  // to be looked up again through _AUGraphNodeInfo.
  dispose_units(env, *g);
  g->open = g->initialized = g->running = false;
  return kNoErr;
}

int32_t _AUGraphInitialize(Environment& env, uint32_t graph) {
  AuGraphState* g = find_graph(env, graph);
  // An unknown handle gets the same status as a closed graph.
  if (!g || !g->open) return kUninitialized;
  // The first failing unit ends the call; those before it stay initialized.
  for (const AuGraphNode& n : g->nodes)
    if (int32_t status = audio_unit_initialize(env, n.unit)) return status;
  // Reached only when no unit failed; _AUGraphStart refuses a graph without this flag.
  g->initialized = true;
  return kNoErr;
}

int32_t _AUGraphUninitialize(Environment& env, uint32_t graph) {
  // The units are stopped as well as uninitialised, but they are not disposed and the graph stays
  // open, so _AUGraphInitialize can follow directly. An unknown handle still returns kNoErr.
  if (AuGraphState* g = stop_units(env, graph, true)) g->initialized = g->running = false;
  return kNoErr;
}

int32_t _AUGraphStart(Environment& env, uint32_t graph) {
  AuGraphState* g = find_graph(env, graph);
  // The calls have to come in order: open, initialize, start.
  if (!g || !g->initialized) return kUninitialized;
  for (const AuGraphNode& n : g->nodes)
    if (int32_t status = audio_unit_start(env, n.unit)) return status;
  g->running = true;
  return kNoErr;
}

int32_t _AUGraphStop(Environment& env, uint32_t graph) {
  // The initialized flag stays set, so _AUGraphStart can follow without another initialize.
  if (AuGraphState* g = stop_units(env, graph, false)) g->running = false;
  return kNoErr;
}

int32_t _AUGraphIsInitialized(Environment& env, uint32_t graph, GuestAddr out) {
  AuGraphState* g = find_graph(env, graph);
  if (!g) return kParamErr;
  // The guest's Boolean is one byte; a wider write would overwrite what lies next to it.
  mem(env).write_u8(out, g->initialized ? 1 : 0);
  return kNoErr;
}

int32_t _AUGraphIsRunning(Environment& env, uint32_t graph, GuestAddr out) {
  AuGraphState* g = find_graph(env, graph);
  if (!g) return kParamErr;
  mem(env).write_u8(out, g->running ? 1 : 0);
  return kNoErr;
}

// ---- the remaining graph functions ----

int32_t _AUGraphGetNodeCount(Environment& env, uint32_t graph, GuestAddr out) {
  AuGraphState* g = find_graph(env, graph);
  if (!g || !out) return kParamErr;
  mem(env).write_u32(out, uint32_t(g->nodes.size()));
  return kNoErr;
}

int32_t _AUGraphGetIndNode(Environment& env, uint32_t graph, uint32_t index, GuestAddr out) {
  AuGraphState* g = find_graph(env, graph);
  if (!g || !out) return kParamErr;
  // The index is a position in the list, not an id. With ids 5, 6 and 7, removing 6 makes index 1
  // name node 7.
  if (index >= g->nodes.size()) return kNodeNotFound;
  mem(env).write_u32(out, g->nodes[index].id);
  return kNoErr;
}

// The node goes with its connections and callbacks, and its unit when the graph is open.
int32_t _AUGraphRemoveNode(Environment& env, uint32_t graph, uint32_t node) {
  AuGraphState* g = find_graph(env, graph);
  if (!g) return kParamErr;
  AuGraphNode* n = find_node(*g, node);
  if (!n) return kNodeNotFound;
  // Copied out first, because the erase below leaves n invalid.
  const uint32_t unit = n->unit;
  std::erase_if(g->nodes, [&](const AuGraphNode& x) { return x.id == node; });
  std::erase_if(g->connections, [&](const AuGraphConnection& c) { return c.source_node == node || c.dest_node == node; });
  std::erase_if(g->input_callbacks, [&](const AuGraphInputCallback& c) { return c.node == node; });
  if (unit) audio_unit_dispose(env, unit);
  return kNoErr;
}

int32_t _AUGraphDisconnectNodeInput(Environment& env, uint32_t graph, uint32_t dest, uint32_t dest_bus) {
  AuGraphState* g = find_graph(env, graph);
  if (!g) return kParamErr;
  AuGraphNode* n = find_node(*g, dest);
  if (!n) return kNodeNotFound;
  // Finding nothing on the bus is no error; only an unknown graph or node is.
  std::erase_if(g->connections, [&](const AuGraphConnection& c) { return c.dest_node == dest && c.dest_bus == dest_bus; });
  std::erase_if(g->input_callbacks, [&](const AuGraphInputCallback& c) { return c.node == dest && c.bus == dest_bus; });
  // au_graph_apply adds and replaces connections but never removes one, so the unit's maps are
  // cleared here by hand. This also drops entries the app set on that bus directly.
  if (AudioUnitState* u = audio_unit_find(env, n->unit)) {
    u->connections.erase(dest_bus);
    u->render_callbacks.erase(dest_bus);
  }
  return kNoErr;
}

// Every connection and input callback of the graph goes, from its units too.
int32_t _AUGraphClearConnections(Environment& env, uint32_t graph) {
  AuGraphState* g = find_graph(env, graph);
  if (!g) return kParamErr;
  // The units are cleaned before the lists are emptied, since the lists say which buses to clear.
  // Entries the app set on other buses stay.
  for (const AuGraphConnection& c : g->connections)
    if (const AuGraphNode* n = find_node(*g, c.dest_node))
      if (AudioUnitState* u = audio_unit_find(env, n->unit)) u->connections.erase(c.dest_bus);
  for (const AuGraphInputCallback& c : g->input_callbacks)
    if (const AuGraphNode* n = find_node(*g, c.node))
      if (AudioUnitState* u = audio_unit_find(env, n->unit)) u->render_callbacks.erase(c.bus);
  g->connections.clear();
  g->input_callbacks.clear();
  return kNoErr;
}

// Changes take effect as they are made, so an update has nothing left to do.
int32_t _AUGraphUpdate(Environment& env, uint32_t graph, GuestAddr updated) {
  AuGraphState* g = find_graph(env, graph);
  if (!g) return kParamErr;
  // Applying again puts back graph entries that the app has since overwritten on the units.
  if (g->open) au_graph_apply(env, graph);
  if (updated) mem(env).write_u8(updated, 1);
  return kNoErr;
}

int32_t _AUGraphIsOpen(Environment& env, uint32_t graph, GuestAddr out) {
  AuGraphState* g = find_graph(env, graph);
  if (!g || !out) return kParamErr;
  mem(env).write_u8(out, g->open ? 1 : 0);
  return kNoErr;
}

// The host renders the graph outside any real-time thread: no load is measured.
int32_t _AUGraphGetCPULoad(Environment& env, uint32_t graph, GuestAddr out) {
  if (!find_graph(env, graph) || !out) return kParamErr;
  mem(env).write_f32(out, 0.0f);
  return kNoErr;
}

int32_t _AUGraphGetNumberOfInteractions(Environment& env, uint32_t graph, GuestAddr out) {
  AuGraphState* g = find_graph(env, graph);
  if (!g || !out) return kParamErr;
  // Callback entries with procedure 0 count too.
  mem(env).write_u32(out, uint32_t(g->connections.size() + g->input_callbacks.size()));
  return kNoErr;
}

int32_t _AUGraphAddRenderNotify(Environment& env, uint32_t graph, GuestAddr proc, uint32_t refcon) {
  AuGraphState* g = find_graph(env, graph);
  if (!g || !proc) return kParamErr;
  // The same pair can be listed twice here; au_graph_apply puts it on the head unit only once.
  g->render_notifies.push_back({proc, refcon});
  if (g->open) au_graph_apply(env, graph);
  return kNoErr;
}

int32_t _AUGraphRemoveRenderNotify(Environment& env, uint32_t graph, GuestAddr proc, uint32_t refcon) {
  AuGraphState* g = find_graph(env, graph);
  if (!g) return kParamErr;
  const AudioUnitCallback n{proc, refcon};
  // Procedure and refcon must both match, and every equal entry goes. The head unit needs its own
  // erase, as au_graph_apply only adds notifications.
  std::erase(g->render_notifies, n);
  if (AudioUnitState* head = audio_unit_find(env, head_unit(*g))) std::erase(head->render_notifies, n);
  return kNoErr;
}

}  // namespace vh
