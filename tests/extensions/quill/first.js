globalThis.quillFirst = true;
