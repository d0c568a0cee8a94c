#pragma once
// The timeline's owning doubly linked lists. Both append at the tail and walk from head to tail;
// destroying or clearing a list releases its nodes (and the values held in them), never what a
// pointer value points to.
//   CTList<T>: a list of pointers (tracks, events, track lists).
//   CMList<T>: a list of values (automation points, bookkeeping records).
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>

namespace omfx {

template <class T> class LinkedList {
  public:
    struct Node {
        Node* next;
        Node* prev;
        T value;
    };

    template <class V, class N> class Iter {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = V*;
        using reference = V&;

        Iter() = default;
        explicit Iter(N* node) : node_(node) {}
        reference operator*() const { return node_->value; }
        pointer operator->() const { return &node_->value; }
        Iter& operator++() {
            node_ = node_->next;
            return *this;
        }
        Iter operator++(int) {
            Iter old = *this;
            node_ = node_->next;
            return old;
        }
        bool operator==(const Iter& other) const { return node_ == other.node_; }
        bool operator!=(const Iter& other) const { return node_ != other.node_; }

      private:
        N* node_ = nullptr;
    };
    using iterator = Iter<T, Node>;
    using const_iterator = Iter<const T, const Node>;

    LinkedList() = default;
    LinkedList(const LinkedList&) = delete;
    LinkedList& operator=(const LinkedList&) = delete;
    virtual ~LinkedList() { Clear(); }

    // Appends at the tail and returns the new node's value.
    template <class... Args> T& Append(Args&&... args) {
        Node* node = new Node{nullptr, tail, T(std::forward<Args>(args)...)};
        if (tail != nullptr) {
            tail->next = node;
        } else {
            head = node;
        }
        tail = node;
        ++count;
        return node->value;
    }

    // Releases every node; the list is empty afterwards.
    void Clear() {
        Node* node = head;
        while (node != nullptr) {
            Node* next = node->next;
            delete node;
            node = next;
        }
        head = nullptr;
        tail = nullptr;
        count = 0;
    }

    bool empty() const { return head == nullptr; }
    iterator begin() { return iterator(head); }
    iterator end() { return iterator(); }
    const_iterator begin() const { return const_iterator(head); }
    const_iterator end() const { return const_iterator(); }

    Node* head = nullptr;
    Node* tail = nullptr;
    uint32_t count = 0;
};

} // namespace omfx

// List of pointers; the objects pointed to are not owned by the list.
template <class T> class CTList : public omfx::LinkedList<T> {};

// List of values held in the nodes.
template <class T> class CMList : public omfx::LinkedList<T> {};
