// The second of two files: its value is the call's result.
document.querySelectorAll('li').length + ':' + typeof browser.runtime.id + ':' + globalThis.quillFirst;
