// Runs before the page's own code, in a world the page cannot see.
window.vyreContentSecret = 'content';
document.documentElement.setAttribute('data-start', [typeof browser.runtime.id === 'string' ? browser.runtime.id : 'none',
                                                     typeof window.pageGlobal].join(' '));
