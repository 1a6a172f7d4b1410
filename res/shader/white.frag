#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float f_rate;
uniform float f_alpha;
void main() {
    vec4 c = texture2D(u_texture, v_texCoord) * v_fragmentColor;
    gl_FragColor = vec4(mix(c.rgb, vec3(c.a), f_rate), c.a * f_alpha);
}
