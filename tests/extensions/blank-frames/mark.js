// Marks every frame it runs in with its address.
document.documentElement.setAttribute('data-content', location.href);
