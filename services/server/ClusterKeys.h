#pragma once
// Where the cluster keeps things in Redis. Every key names one thing and carries its hash tag in
// braces, so a step that touches several keys touches one slot and runs on a Redis Cluster too.
#include <string>

namespace rl::server::keys {

inline std::string Tagged(const char* prefix, const std::string& name) { return prefix + ("{" + name + "}"); }

inline const std::string kNodes = "rl:nodes";  // the node ids that said they are alive
inline std::string Node(const std::string& id) { return Tagged("rl:node:", id); }       // address, counts
inline std::string Listed(const std::string& id) { return Tagged("rl:list:", id); }    // its public rooms
inline std::string Room(const std::string& name) { return Tagged("rl:room:", name); }  // its node
inline std::string Ticket(const std::string& t) { return Tagged("rl:ticket:", t); }
inline std::string Identity(const std::string& userId) { return Tagged("rl:id:", userId); }
// A channel's history and sequence share one tag; its pub/sub channel has the same name.
inline std::string ChatLog(const std::string& channel) { return Tagged("rl:chat:", channel) + ":log"; }
inline std::string ChatSeq(const std::string& channel) { return Tagged("rl:chat:", channel) + ":seq"; }
inline std::string ChatFeed(const std::string& channel) { return Tagged("rl:chat:", channel); }
inline const std::string kChatFeedPattern = "rl:chat:*";
// A node's online user ids. One tag for every node's set, so their union is one step in one slot.
inline std::string Players(const std::string& nodeId) { return "rl:players:{online}:" + nodeId; }
inline std::string PlayersUnion(const std::string& nodeId) { return "rl:players:{online}:union:" + nodeId; }
inline const std::string kListsFeed = "rl:lists";  // a node's list changed: its id

}  // namespace rl::server::keys
